/*
 * Scores how close two designations are by comparing their word sets, for proposing ouvrages or
 * recognising resources. Texts are cut into words by motsDesignation, optionally stemmed, and
 * turned into sets; candidates are scored by Jaccard index or by the refined proximite, then
 * multiplied by a unit penalty. The anonymous meilleurs filter is shared by every ranking
 * function: it drops zero scores, sorts best first and keeps n. CandidatsPrepares stores each
 * candidate's words once as a sorted list so that many designations can be scored against the same
 * candidates.
 */
#include "pricing/similarite.hpp"

#include "pricing/commun.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <set>

namespace ovrelia {
namespace {

// Built once on first use; the transparent comparator lets the set be searched without building a
// new key string.
const std::set<std::string, std::less<>>& motsVides() {
  static const std::set<std::string, std::less<>> mots = {
      "de",   "du",    "des",    "en",   "pour",     "la",        "le",         "les",  "et",   "sur",
      "sous", "avec",  "dans",   "y",    "compris",  "un",        "une",        "au",   "aux",  "a",
      "par",  "toute", "toutes", "tous", "sujetion", "sujetions", "fourniture", "pose", "mise", "oeuvre"};
  return mots;
}

// With raciner, a word longer than 3 letters loses one trailing s or x, then trailing e's while it
// stays above 3 letters: "poteaux" becomes "poteau", "dalles" becomes "dall". The set keeps each
// word once.
std::set<std::string> ensembleDeMots(std::string_view texte, bool raciner) {
  std::vector<std::string> mots = motsDesignation(texte);
  std::set<std::string> out;
  for (std::string m : mots) {
    if (raciner) {
      if (m.size() > 3 && (m.back() == 's' || m.back() == 'x')) m.pop_back();
      while (m.size() > 3 && m.back() == 'e') m.pop_back();
    }
    out.insert(m);
  }
  return out;
}

// Counts the words of a that also appear in b; on two sets this is the size of their intersection.
std::size_t communs(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::size_t n = 0;
  for (const std::string& m : a) n += b.count(m);
  return n;
}

// Intersection over union: {beton, arme, poteau} against {beton, poteau, dalle} shares 2 of 3+3-2
// = 4 words, giving 0.5. Either set empty gives 0, which also avoids dividing by zero.
double jaccard(const std::set<std::string>& a, const std::set<std::string>& b) {
  if (a.empty() || b.empty()) return 0;
  std::size_t c = communs(a, b);
  return static_cast<double>(c) / static_cast<double>(a.size() + b.size() - c);
}

// An empty normalised code means the unit is not recognised, so an unknown unit never lowers a
// score.
double penaliteUnite(std::string_view a, std::string_view b) {
  std::string ua = normaliserUnite(a).code;
  std::string ub = normaliserUnite(b).code;
  return !ua.empty() && !ub.empty() && ua != ub ? 0.4 : 1.0;
}

// Numbers written in a text (digits, optionally a comma or point and digits), comma read as a point.
std::set<std::string> nombres(std::string_view t) {
  // The set keeps each number once and sorts the numbers as text.
  std::set<std::string> out;
  for (std::size_t i = 0; i < t.size();) {
    // Any character other than a digit is skipped, so a sign or a lone separator never starts a
    // number.
    if (t[i] < '0' || t[i] > '9') {
      ++i;
      continue;
    }
    std::string n;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') n.push_back(t[i++]);
    // The separator is kept only when a digit follows it: "2,5 m" yields "2.5", while "3. dalle"
    // yields "3".
    if (i + 1 < t.size() && (t[i] == ',' || t[i] == '.') && t[i + 1] >= '0' && t[i + 1] <= '9') {
      n.push_back('.');
      ++i;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') n.push_back(t[i++]);
    }
    out.insert(n);
  }
  return out;
}

// Scores of 0 or below are removed first; the stable sort then keeps candidate order among equal
// scores, and n = 0 returns an empty list.
std::vector<Score> meilleurs(std::vector<Score> scores, std::size_t n) {
  scores.erase(std::remove_if(scores.begin(), scores.end(), [](const Score& s) { return s.score <= 0; }), scores.end());
  std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.score > b.score; });
  if (scores.size() > n) scores.resize(n);
  return scores;
}

}  // namespace

std::vector<Candidat> candidatsOuvrages(const Valeur& ressources) {
  std::vector<Candidat> out;
  for (const Valeur& id : ressources["ordreOuvrages"].elements()) {
    const Valeur& o = ressources["ouvrages"][id.texte()];
    out.push_back({std::string(id.texte()), std::string(texteDe(o, "designation")), std::string(texteDe(o, "unite"))});
  }
  return out;
}

// Duplicate words are kept, in reading order; only the sets built from them drop repeats.
std::vector<std::string> motsDesignation(std::string_view texte) {
  std::string s = sansAccents(texte);
  // Replaces the "œ" ligature with "oe", so "oeuvre" written either way gives the same word.
  for (std::size_t p; (p = s.find("œ")) != std::string::npos;) s.replace(p, std::string("œ").size(), "oe");
  std::vector<std::string> mots;
  std::string courant;
  // Closes the current word, keeping it only when it has at least 3 characters and is not a stop
  // word.
  auto finir = [&] {
    if (courant.size() >= 3 && !motsVides().count(courant)) mots.push_back(courant);
    courant.clear();
  };
  for (char c : s) {
    // Only lowercase ASCII letters and digits form words; every other byte, including any
    // left-over multibyte character, ends the word.
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) courant.push_back(c);
    else finir();
  }
  finir();
  return mots;
}

std::vector<Score> similariteDesignation(std::string_view designation, std::string_view unite,
                                         const std::vector<Candidat>& candidats, std::size_t n) {
  // Words are not stemmed here, unlike in proximite.
  std::set<std::string> mots = ensembleDeMots(designation, false);
  std::vector<Score> scores;
  for (const Candidat& c : candidats) {
    scores.push_back({c.id, jaccard(mots, ensembleDeMots(c.designation, false)) * penaliteUnite(unite, c.unite)});
  }
  return meilleurs(std::move(scores), n);
}

std::optional<Score> ouvrageLePlusProche(std::string_view designation, std::string_view unite,
                                         const std::vector<Candidat>& ouvrages) {
  auto s = similariteDesignation(designation, unite, ouvrages, 1);
  // An unrelated unit often pushes a match below the threshold: a Jaccard of 0.5 times the 0.4
  // penalty is 0.2, so no ouvrage is returned.
  if (s.empty() || s.front().score < 0.3) return std::nullopt;
  return s.front();
}

CandidatsPrepares::CandidatsPrepares(const std::vector<Candidat>& candidats) {
  candidats_.reserve(candidats.size());
  for (const Candidat& c : candidats) {
    std::set<std::string> m = ensembleDeMots(c.designation, false);
    // The set is already sorted and unique, which meilleurs relies on to merge lists.
    candidats_.push_back({c.id, c.unite, {m.begin(), m.end()}});
  }
}

std::vector<Score> CandidatsPrepares::meilleurs(std::string_view designation, std::string_view unite,
                                                std::size_t n) const {
  std::set<std::string> m = ensembleDeMots(designation, false);
  const std::vector<std::string> mots(m.begin(), m.end());
  std::vector<Score> scores;
  scores.reserve(candidats_.size());
  for (const Prepare& c : candidats_) {
    // Jaccard on two sorted lists, as jaccard() on the sets.
    std::size_t communs = 0;
    // Walks both sorted lists once, advancing the smaller word; equal words count as common and
    // advance both.
    for (auto a = mots.begin(), b = c.mots.begin(); a != mots.end() && b != c.mots.end();) {
      if (*a < *b) ++a;
      else if (*b < *a) ++b;
      else ++communs, ++a, ++b;
    }
    const std::size_t reunion = mots.size() + c.mots.size() - communs;
    // A union of 0 happens only when both lists are empty; a single empty list gives 0 common
    // words and so a score of 0, as jaccard does.
    const double j = reunion == 0 ? 0 : static_cast<double>(communs) / static_cast<double>(reunion);
    scores.push_back({c.id, j * penaliteUnite(unite, c.unite)});
  }
  // Qualified so that it reaches the file's ranking function instead of this member of the same
  // name.
  return ovrelia::meilleurs(std::move(scores), n);
}

std::vector<std::string> motsRacines(std::string_view texte) {
  std::set<std::string> m = ensembleDeMots(texte, true);
  return {m.begin(), m.end()};
}

std::vector<std::string> nombresDe(std::string_view texte) {
  std::set<std::string> n = nombres(texte);
  return {n.begin(), n.end()};
}

double penaliteUnites(std::string_view a, std::string_view b) { return penaliteUnite(a, b); }

double proximiteDeComptes(std::size_t motsA, std::size_t motsB, std::size_t motsCommuns, std::size_t nombresA,
                          std::size_t nombresB, std::size_t nombresCommuns) {
  if (motsA == 0 || motsB == 0) return 0;
  // Example: 4 and 2 words with 2 in common give Jaccard 2/4 = 0.5 and overlap 2/2 = 1, so 0.75;
  // the division by min is safe because both counts are above 0.
  double jac = static_cast<double>(motsCommuns) / static_cast<double>(motsA + motsB - motsCommuns);
  double recouvrement = static_cast<double>(motsCommuns) / static_cast<double>(std::min(motsA, motsB));
  double score = (jac + recouvrement) / 2;
  // If both texts hold numbers and share none (for example 20 and 25), 0.75 becomes 0.375.
  if (nombresA > 0 && nombresB > 0 && nombresCommuns == 0) score /= 2;
  return score;
}

double proximite(std::string_view a, std::string_view b) {
  std::set<std::string> ma = ensembleDeMots(a, true);
  std::set<std::string> mb = ensembleDeMots(b, true);
  std::set<std::string> na = nombres(a);
  std::set<std::string> nb = nombres(b);
  return proximiteDeComptes(ma.size(), mb.size(), communs(ma, mb), na.size(), nb.size(), communs(na, nb));
}

std::vector<Score> proximites(std::string_view designation, std::string_view unite,
                              const std::vector<Candidat>& candidats, std::size_t n) {
  std::vector<Score> scores;
  for (const Candidat& c : candidats)
    scores.push_back({c.id, proximite(designation, c.designation) * penaliteUnite(unite, c.unite)});
  return meilleurs(std::move(scores), n);
}

}  // namespace ovrelia

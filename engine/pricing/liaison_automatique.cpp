/*
 * Links postes to catalogue ouvrages by shared words. The constructor learns an id for every word
 * and number in the catalogue's designations and stores each ouvrage's sorted ids. A poste's words
 * are looked up without learning; shared ids are counted by merging sorted lists and scored by
 * `proximiteDeComptes`, with a penalty for differing units. `proposer` filters the best three by
 * thresholds, and `lierAutomatiquement` builds one catalogue for the whole list of postes.
 */
#include "pricing/liaison_automatique.hpp"

#include "core/nombres.hpp"
#include "pricing/commun.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>

namespace ovrelia {
namespace {

// Walks two sorted lists together, so both must be sorted, as `motsDe` and `motsConnus` leave
// them. Example: {1,3,5} and {3,4,5} share 2.
std::size_t communs(const std::vector<int>& a, const std::vector<int>& b) {
  std::size_t n = 0;
  for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
    if (*i < *j) ++i;
    else if (*j < *i) ++j;
    else {
      ++n;
      ++i;
      ++j;
    }
  }
  return n;
}

}  // namespace

// With source "ouvrage" or none, a poste needs linking when it has neither a non-empty `ouvrageId`
// text nor its own composition array. Any other source needs linking when its typed dry cost is
// blank after trimming.
bool posteALier(const Valeur& tarification) {
  std::string_view source = texteDe(tarification, "source");
  if (source.empty() || source == "ouvrage") {
    const Valeur& o = tarification["ouvrageId"];
    return !(o.estTexte() && !o.texte().empty()) && !tarification["composition"].estTableau();
  }
  return trimmed(texteNombre(tarification["debourse"])).empty();
}

CatalogueLiaison::Mots CatalogueLiaison::motsDe(const std::vector<std::string>& textes, bool apprendre) {
  Mots m;
  m.nombre = textes.size();
  for (const std::string& t : textes) {
    auto it = lexique_.find(t);
    if (it != lexique_.end()) m.connus.push_back(it->second);
    else if (apprendre) m.connus.push_back(lexique_[t] = static_cast<int>(lexique_.size()));
  }
  std::sort(m.connus.begin(), m.connus.end());
  return m;
}

// Words the catalogue never saw are left out of `connus` but still counted in `nombre`, so they
// lower the score.
CatalogueLiaison::Mots CatalogueLiaison::motsConnus(const std::vector<std::string>& textes) const {
  Mots m;
  m.nombre = textes.size();
  for (const std::string& t : textes) {
    auto it = lexique_.find(t);
    if (it != lexique_.end()) m.connus.push_back(it->second);
  }
  std::sort(m.connus.begin(), m.connus.end());
  return m;
}

std::string CatalogueLiaison::uniteDe(std::string_view id) const {
  auto it = index_.find(std::string(id));
  return it == index_.end() ? std::string() : ouvrages_[it->second].unite;
}

CatalogueLiaison::CatalogueLiaison(const std::vector<Candidat>& ouvrages) {
  ouvrages_.reserve(ouvrages.size());
  for (const Candidat& c : ouvrages) {
    Prepare p;
    p.id = c.id;
    p.unite = normaliserUnite(c.unite).code;
    p.mots = motsDe(motsRacines(c.designation), true);
    p.nombres = motsDe(nombresDe(c.designation), true);
    index_.emplace(p.id, ouvrages_.size());
    ouvrages_.push_back(std::move(p));
  }
}

std::vector<Score> CatalogueLiaison::proximites(std::string_view designation, std::string_view unite,
                                                std::size_t n) const {
  Mots mots = motsConnus(motsRacines(designation));
  Mots nombres = motsConnus(nombresDe(designation));
  std::string code = normaliserUnite(unite).code;
  // A designation with no words, or n = 0, gives no scores.
  if (mots.nombre == 0 || n == 0) return {};
  // The best n kept in order as the catalogue is read: best first, and among
  // equal scores the earlier ouvrage first (what a stable sort would give).
  std::vector<std::pair<double, std::size_t>> meilleurs;
  meilleurs.reserve(n + 1);
  for (std::size_t i = 0; i < ouvrages_.size(); ++i) {
    const Prepare& o = ouvrages_[i];
    if (o.mots.nombre == 0) continue;
    std::size_t c = communs(mots.connus, o.mots.connus);
    if (c == 0) continue;
    double s = proximiteDeComptes(mots.nombre, o.mots.nombre, c, nombres.nombre, o.nombres.nombre,
                                  communs(nombres.connus, o.nombres.connus));
    // When both units are known and differ, the score is multiplied by 0.4, for example 0.7
    // becomes 0.28.
    if (!code.empty() && !o.unite.empty() && code != o.unite) s *= 0.4;
    // With the list full, a score not strictly above the last one cannot enter. Inserting before
    // the first strictly lower score keeps earlier ouvrages ahead among ties.
    if (meilleurs.size() == n && s <= meilleurs.back().first) continue;
    auto place = std::find_if(meilleurs.begin(), meilleurs.end(), [&](const auto& m) { return s > m.first; });
    meilleurs.insert(place, {s, i});
    if (meilleurs.size() > n) meilleurs.pop_back();
  }
  std::vector<Score> scores;
  for (const auto& [s, i] : meilleurs) scores.push_back({ouvrages_[i].id, s});
  return scores;
}

LiaisonProposee CatalogueLiaison::proposer(const PosteALier& p) const {
  LiaisonProposee l;
  l.poste = p.id;
  for (Score& s : proximites(p.designation, p.unite, 3)) {
    if (s.score >= kSeuilCandidat) l.candidats.push_back(std::move(s));
  }
  if (!l.candidats.empty() && l.candidats.front().score >= kSeuilPropose) {
    const Score& meilleur = l.candidats.front();
    l.propose = meilleur.id;
    const std::string unitePoste = normaliserUnite(p.unite).code;
    const auto o =
        std::find_if(ouvrages_.begin(), ouvrages_.end(), [&](const Prepare& x) { return x.id == meilleur.id; });
    const bool compatible = unitePoste.empty() || o->unite.empty() || o->unite == unitePoste;
    // An empty unit on either side counts as compatible. The score compared to `kSeuilSur` already
    // includes any unit penalty.
    l.sur = meilleur.score >= kSeuilSur && compatible;
  }
  return l;
}

std::vector<LiaisonProposee> lierAutomatiquement(const std::vector<PosteALier>& postes,
                                                 const std::vector<Candidat>& ouvrages) {
  CatalogueLiaison catalogue(ouvrages);
  std::vector<LiaisonProposee> out;
  out.reserve(postes.size());
  for (const PosteALier& p : postes) out.push_back(catalogue.proposer(p));
  return out;
}

}  // namespace ovrelia

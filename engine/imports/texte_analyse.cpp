/*
 * Turns a read document into compact text for an analyser: one line per row, each non-empty cell
 * shown with its column, marks, value and formula, long texts cut. echantillonDocument gives a
 * per-sheet sample, and blocsFeuille splits a sheet's rows into fixed-size spans.
 */
#include "imports/texte_analyse.hpp"

#include "core/texte.hpp"

#include <algorithm>
#include <set>

namespace ovrelia {

std::string couper(std::string_view texte, std::size_t limite) {
  std::size_t p = 0, n = 0, coupure = 0;
  while (p < texte.size()) {
    // A text of limite code points or fewer is returned whole; a longer one keeps limite − 1 code
    // points plus the marker. With limite 3, "abc" stays as it is and "abcde" becomes "ab" plus
    // the marker.
    if (n == limite - 1) coupure = p;
    nextCodePoint(texte, p);
    if (++n > limite) return std::string(texte.substr(0, coupure)) + "\xE2\x80\xA6";
  }
  return std::string(texte);
}

std::string ligneEnTexte(const LigneLue& ligne) {
  // E.g. "L12 | A[g,r2]:Lot 1 | C:12{=B12*2}": marks appear only when set, values are cut to 140
  // and formulas to 80.
  std::string s = "L" + std::to_string(ligne.n);
  for (std::size_t c = 0; c < ligne.cellules.size(); ++c) {
    const auto& cellule = ligne.cellules[c];
    if (!cellule) continue;
    s += " | " + lettreColonne(static_cast<int>(c));
    std::vector<std::string> marques;
    if (cellule->gras) marques.emplace_back("g");
    if (cellule->fond) marques.emplace_back("f");
    if (cellule->retrait) marques.push_back("r" + std::to_string(cellule->retrait));
    if (!marques.empty()) {
      s += '[';
      for (std::size_t i = 0; i < marques.size(); ++i) s += (i ? "," : "") + marques[i];
      s += ']';
    }
    s += ':';
    s += couper(blancsReduits(cellule->v), 140);
    if (cellule->f) s += "{=" + couper(*cellule->f, 80) + "}";
  }
  return s;
}

std::string enteteFeuille(const FeuilleLue& feuille, std::size_t index) {
  return "## Feuille " + std::to_string(index) + " \xC2\xAB " + feuille.nom + " \xC2\xBB" +
         (feuille.masquee ? " (MASQU\xC3\x89"
                            "E)"
                          : "") +
         " \xE2\x80\x94 " + std::to_string(feuille.lignes.size()) + " lignes non vides";
}

namespace {

bool parleDeTotaux(const LigneLue& ligne) {
  static const char* const mots[] = {"total", "récap", "recap",      "tva",       "t.v.a",
                                     "ttc",   "htva",  "sous-total", "sous total"};
  for (const auto& c : ligne.cellules) {
    if (!c) continue;
    // Substring search on lowered text, so a word inside a longer word also counts.
    const std::string bas = lowerCase(c->v);
    for (const char* m : mots)
      if (bas.find(m) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string echantillonDocument(const DocumentLu& document) {
  std::string s;
  for (std::size_t i = 0; i < document.feuilles.size(); ++i) {
    const FeuilleLue& f = document.feuilles[i];
    std::set<std::size_t> gardees;
    // The sample keeps the first 45 rows, up to 25 rows that mention totals, and the last 12 rows;
    // the set removes duplicates and keeps row order.
    for (std::size_t j = 0; j < f.lignes.size() && j < 45; ++j) gardees.insert(j);
    std::size_t totaux = 0;
    for (std::size_t j = 0; j < f.lignes.size() && totaux < 25; ++j)
      if (parleDeTotaux(f.lignes[j])) gardees.insert(j), ++totaux;
    for (std::size_t j = f.lignes.size() > 12 ? f.lignes.size() - 12 : 0; j < f.lignes.size(); ++j) gardees.insert(j);
    if (i) s += "\n\n";
    s += enteteFeuille(f, i);
    int precedente = -1;
    for (const std::size_t j : gardees) {
      // The gap marker follows each row's own number n, so gaps in the sheet's numbering are shown
      // too.
      if (precedente >= 0 && f.lignes[j].n > precedente + 1) s += "\n\xE2\x80\xA6";
      s += "\n" + ligneEnTexte(f.lignes[j]);
      precedente = f.lignes[j].n;
    }
  }
  return s;
}

std::vector<std::span<const LigneLue>> blocsFeuille(const FeuilleLue& feuille, std::size_t taille) {
  std::vector<std::span<const LigneLue>> blocs;
  // A size of 0 acts as 1. The spans point into feuille.lignes and remain valid only while that
  // vector is unchanged.
  taille = std::max<std::size_t>(taille, 1);
  for (std::size_t debut = 0; debut < feuille.lignes.size(); debut += taille)
    blocs.emplace_back(feuille.lignes.data() + debut, std::min(taille, feuille.lignes.size() - debut));
  return blocs;
}

}  // namespace ovrelia

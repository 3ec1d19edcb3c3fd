/*
 * Helpers over the neutral document model: format names, conversion between 0-based column indexes
 * and spreadsheet letters, lookup of one cell, and JSON output. The cell lookup finds a row by
 * binary search, so it needs each sheet's rows sorted by row number. It turns column letters into
 * an index with indexColonne, the inverse of lettreColonne. documentEnJson builds the JSON text by
 * hand and writes strings through ecrireTexteJson.
 */
#include "imports/document.hpp"

#include "core/valeur.hpp"

#include <algorithm>
#include <cstdio>

namespace ovrelia {

std::string_view nomFormat(FormatFichier f) {
  switch (f) {
    case FormatFichier::Pdf: return "pdf";
    case FormatFichier::Xls: return "xls";
    case FormatFichier::Xlsx: return "xlsx";
    case FormatFichier::Docx: return "docx";
    case FormatFichier::Inconnu: break;
  }
  return "inconnu";
}

// Bijective base 26, worked in long long so that index + 1 cannot overflow. For index 27, i = 28
// gives 'B', then i = 1 gives 'A', so the result is "AB". A negative index gives an empty string.
std::string lettreColonne(int index) {
  std::string s;
  for (long long i = static_cast<long long>(index) + 1; i > 0; i = (i - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (i - 1) % 26));
  return s;
}

// Inverse of lettreColonne, accepting lower case. "AB" gives 1*26 + 2 = 28, minus 1, which is 27.
// Four letters at most keeps n small: "ZZZZ" is 475254.
std::optional<int> indexColonne(std::string_view lettres) {
  if (lettres.empty() || lettres.size() > 4) return std::nullopt;
  int n = 0;
  for (char c : lettres) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return std::nullopt;
    n = n * 26 + (c - 'A' + 1);
  }
  return n - 1;
}

const Cellule* lireCellule(const DocumentLu& document, std::size_t feuille, int ligne, std::string_view colonne) {
  const auto c = indexColonne(colonne);
  if (!c || feuille >= document.feuilles.size()) return nullptr;
  const auto& lignes = document.feuilles[feuille].lignes;
  // lower_bound is only correct because the rows are kept in ascending row number.
  const auto it =
      std::lower_bound(lignes.begin(), lignes.end(), ligne, [](const LigneLue& l, int n) { return l.n < n; });
  if (it == lignes.end() || it->n != ligne || static_cast<std::size_t>(*c) >= it->cellules.size()) return nullptr;
  const auto& cellule = it->cellules[static_cast<std::size_t>(*c)];
  // An empty slot inside a present row also gives null.
  return cellule ? &*cellule : nullptr;
}

// Keys are written in a fixed order. Absent cells become null so array positions keep their column
// index, and f, gras, fond and retrait appear only when set.
std::string documentEnJson(const DocumentLu& document) {
  std::string s = "{\"format\":\"";
  s += nomFormat(document.format);
  s += "\",\"feuilles\":[";
  for (std::size_t i = 0; i < document.feuilles.size(); ++i) {
    const FeuilleLue& f = document.feuilles[i];
    if (i) s += ',';
    s += "{\"nom\":";
    ecrireTexteJson(s, f.nom);
    s += f.masquee ? ",\"masquee\":true" : ",\"masquee\":false";
    s += ",\"nbColonnes\":" + std::to_string(f.nbColonnes) + ",\"lignes\":[";
    for (std::size_t j = 0; j < f.lignes.size(); ++j) {
      if (j) s += ',';
      s += "{\"n\":" + std::to_string(f.lignes[j].n) + ",\"cellules\":[";
      const auto& cellules = f.lignes[j].cellules;
      for (std::size_t k = 0; k < cellules.size(); ++k) {
        if (k) s += ',';
        if (!cellules[k]) {
          s += "null";
          continue;
        }
        const Cellule& c = *cellules[k];
        s += "{\"v\":";
        ecrireTexteJson(s, c.v);
        if (c.f) {
          s += ",\"f\":";
          ecrireTexteJson(s, *c.f);
        }
        if (c.gras) s += ",\"gras\":true";
        if (c.fond) s += ",\"fond\":true";
        if (c.retrait) s += ",\"retrait\":" + std::to_string(c.retrait);
        s += '}';
      }
      s += "]}";
    }
    s += "]}";
  }
  s += "]}";
  return s;
}

}  // namespace ovrelia

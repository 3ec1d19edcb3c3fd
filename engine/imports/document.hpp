// The neutral model every bill reader produces: sheets (worksheets, or the
// tables of a word-processor file), their non-empty rows and cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct Cellule {
  std::string v;                 // the cell text, trimmed
  std::optional<std::string> f;  // formula text, without the leading "="
  bool gras = false;
  bool fond = false;
  int retrait = 0;
};

struct LigneLue {
  int n = 0;                                     // row number in the file, from 1
  std::vector<std::optional<Cellule>> cellules;  // by 0-based column; up to the last cell present
};

struct FeuilleLue {
  std::string nom;
  bool masquee = false;
  std::vector<LigneLue> lignes;  // only rows with a cell, in row order
  int nbColonnes = 0;
};

enum class FormatFichier { Pdf, Xls, Xlsx, Docx, Inconnu };
std::string_view nomFormat(FormatFichier f);

struct DocumentLu {
  FormatFichier format = FormatFichier::Inconnu;
  std::vector<FeuilleLue> feuilles;
};

// What is read per worksheet at most.
inline constexpr int kLignesMax = 20000;
inline constexpr int kColonnesMax = 60;

// 0 gives A, 25 Z, 26 AA. Column letters back to the 0-based index; none for anything but letters.
std::string lettreColonne(int index);
std::optional<int> indexColonne(std::string_view lettres);

// The cell at (sheet, row number, column letters); none when any is absent.
const Cellule* lireCellule(const DocumentLu& document, std::size_t feuille, int ligne, std::string_view colonne);

// The document as JSON: {"format", "feuilles": [{"nom", "masquee", "nbColonnes", "lignes": [{"n", "cellules"}]}]}.
std::string documentEnJson(const DocumentLu& document);

}  // namespace ovrelia

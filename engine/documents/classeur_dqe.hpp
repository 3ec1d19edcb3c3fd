// The client's DQE workbook as a model of cells: one sheet with the company
// heading, the rows of the DQE with live formulas (each carrying the value the
// engine computed as its cached result), the recap of root lots, the totals and
// the amount in words. documents/ecriture_xlsx.hpp turns it into an .xlsx file.
#pragma once

#include "core/valeur.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

class Chiffrage;

struct FormatCellule {
  bool gras = false;
  bool italique = false;
  int taille = 0;             // points; 0 keeps the default
  std::uint32_t fond = 0;     // ARGB; 0 for none
  std::uint32_t couleur = 0;  // font colour, ARGB; 0 for the default
  bool bordureHaut = false;
  bool bordureBas = false;
  bool centre = false;
  bool droite = false;
  bool centreVertical = false;
  bool retour = false;  // wrapped
  int retrait = 0;
  std::string nombre;  // number format, empty for the general one
  bool operator==(const FormatCellule&) const = default;
};

enum class GenreCellule { texte, nombre, formule };

struct CelluleClasseur {
  int ligne = 0;  // from 0 (row 1 of the sheet)
  int colonne = 0;
  GenreCellule genre = GenreCellule::texte;
  std::string texte;   // the text, or the formula without "="
  std::string valeur;  // a number's decimal text, or a formula's cached result
  FormatCellule format;
};

struct FusionClasseur {
  int ligne = 0;
  int premiere = 0;
  int derniere = 0;
};

struct ColonneClasseur {
  double largeur = 0;
  std::string nombre;
  bool masquee = false;
};

struct ModeleClasseur {
  std::string nomFichier;  // "DQE Lycée bloc A B.xlsx"
  std::string nomFeuille;
  std::string auteur = "OVRELIA";
  bool droiteAGauche = false;
  int lignesFigees = 8;  // panes frozen below this many rows
  int ligneEnTete = 7;   // the header row, repeated at the top of each printed page
  int papier = 9;        // A4
  std::vector<ColonneClasseur> colonnes;
  std::vector<CelluleClasseur> cellules;  // row by row, left to right
  std::vector<FusionClasseur> fusions;
};

struct OptionsClasseur {
  std::string langue = "fr";  // interface language: fr, en or ar
  std::string date;           // today's date as the page words it; empty: the engine's medium style
  std::string aujourdhui;     // ISO date or timestamp, used when `date` is empty
};

// Raises CalcError when the DQE is empty or unavailable (negative quantity or
// rate, unreadable value): no workbook is made then.
ModeleClasseur classeurDqe(const Chiffrage& chiffrage, const OptionsClasseur& options);

// The short name ("DQE", "BOQ", "DPGF") of a document family in a language.
std::string nomCourtDocument(std::string_view document, std::string_view langue);
// The short name and the affaire's name, rid of the characters file systems
// refuse, blanks collapsed, at most 120 characters, then ".xlsx".
std::string nomFichierClasseur(std::string_view nomCourt, std::string_view nomAffaire);
// The company's contact line: address, telephone, e-mail and legal
// identifiers (its country pack's, else the single tax identifier).
std::string ligneContact(const Valeur& entreprise);
// A date in the medium style of the language ("14 déc. 2026", "Dec 14, 2026").
std::string dateMoyenne(std::string_view iso, std::string_view langue);

}  // namespace ovrelia

// The manual import assistant: the user's workbook read row by row, the
// header guessed from keywords, each row classified as lot, poste or ignored
// total, and the rows merged into the take-off by their numbering.
#pragma once

#include "core/valeur.hpp"
#include "imports/fusion.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct LigneAssistant {
  std::vector<std::string> cellules;
  bool gras = false;
};

struct FeuilleAssistant {
  std::string nom;
  std::vector<LigneAssistant> lignes;  // from the first row to the last non-empty one, empty rows included
};

// XLSX only; throws DonneeInvalide import.lectureManuelle for anything it cannot read (XLS included).
std::vector<FeuilleAssistant> lireClasseurAssistant(std::string_view octets);

struct Correspondance {
  int ligne = -1;  // header row index, -1 when none
  std::optional<int> code, designation, unite, quantite;
};

Correspondance detecterEntete(const std::vector<LigneAssistant>& lignes);

struct RangeeAssistant {
  int source = 0;
  std::string code, designation, unite;
  std::string type;  // lot, poste, ignore
  std::optional<std::string> quantite;
  std::optional<std::string> alerte;  // quantite_illisible, sans_unite
};

std::vector<RangeeAssistant> classerLignes(const std::vector<LigneAssistant>& lignes, const Correspondance& c);

Valeur fusionnerRangees(const Valeur& metre, const std::vector<RangeeAssistant>& rangees, ModeImport mode,
                        const GenerateurId& nouvelId);

Valeur correspondanceEnValeur(const Correspondance& c);
Valeur rangeesEnValeur(const std::vector<RangeeAssistant>& rangees);

}  // namespace ovrelia

// The estimator's checklist: warnings per poste (quantity, unit, price,
// labour share, margin) and the readiness of the affaire for submission.
#pragma once

#include "core/valeur.hpp"
#include "pricing/chiffrage.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct Diagnostic {
  std::string code;
  std::string posteId;
  std::optional<std::string> valeur;  // percentage to one decimal, for the percentage codes
};

// "metre" or "prix".
std::string sectionDiagnostic(std::string_view code);
// The French message with `valeur` substituted.
std::string messageDiagnostic(const Diagnostic& d);

struct Diagnostics {
  std::vector<Diagnostic> liste;
  std::map<std::string, std::vector<Diagnostic>> parPoste;
};

// Postes in tree order. Thresholds come from the settings' `diagnostics`.
Diagnostics diagnostiquer(Chiffrage& chiffrage);

// Share of each nature in a composition's total, in percent; empty when the total is zero.
std::map<std::string, Decimal> partsParNature(const Valeur& lignes, const ResultatComposition& cout,
                                              const Valeur& ressources);

struct Preparation {
  int postes = 0;
  int mesures = 0;
  int chiffres = 0;
  int kImpossibles = 0;
  bool installationVide = false;
  int prixAnciens = 0;
  bool metre = false;
  bool chiffrage = false;
  bool coefficients = false;
  bool offre = false;
};

// Update stamps of the library prices of the resources the affaire's
// compositions use (resources with a project override or without a library price left out).
std::vector<std::string> datesPrixUtilises(Chiffrage& chiffrage);
Preparation etatPreparation(Chiffrage& chiffrage, std::string_view maintenant);
// Counts the stamps older than 180 days before `maintenant`.
int compterPrixAnciens(const std::vector<std::string>& dates, std::string_view maintenant);

struct AlertesSections {
  int metre = 0;
  int prix = 0;
};
AlertesSections alertesParSection(const Diagnostics& d, const Preparation& p);

}  // namespace ovrelia

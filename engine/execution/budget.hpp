// The execution budget of a won affaire: the frozen dry costs x quantities of
// its postes split by root lot and nature of cost, the real costs recorded
// against them, and the overall indicators (projected cost, margins).
#pragma once

#include "core/decimal.hpp"
#include "core/valeur.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

class Chiffrage;

// In display order; a real cost takes any of them but the last.
inline constexpr std::array<const char*, 6> kCategoriesBudget = {"materiau",       "main_oeuvre",    "materiel",
                                                                 "sous_traitance", "frais_chantier", "non_ventile"};
int rangCategorie(std::string_view categorie);  // -1 when unknown

// Group (root lot id, or "racine") -> amount per category (none: nothing recorded).
using MontantsParCategorie = std::array<std::optional<Decimal>, 6>;
using BudgetParLot = std::map<std::string, MontantsParCategorie, std::less<>>;

// Empty unless the affaire's prices are frozen. A composed poste is split by
// the shares of each nature in its composition at the current resource
// prices, in the order the natures first appear, the last taking the
// remainder so that the parts add up exactly.
BudgetParLot budgetParLot(Chiffrage& chiffrage);

struct LigneBudget {
  std::string lot;
  int categorie = 0;
  Decimal budget;
  Decimal reel;
  Decimal ecart() const { return reel - budget; }
};

// Every group and category present in the budget or in the costs (a cost whose amount cannot be read is skipped).
std::vector<LigneBudget> lignesBudget(const BudgetParLot& budget, const Valeur& couts);

struct Indicateurs {
  std::optional<Decimal> marche;  // none when the DQE cannot be computed
  Decimal budget;
  Decimal reel;
  Decimal projete;  // per line, the greater of real and budget
  std::optional<Decimal> margePrevue;
  std::optional<Decimal> margeProjetee;
};
Indicateurs indicateurs(const std::vector<LigneBudget>& lignes, const std::optional<Decimal>& marche);

// --- Real costs -------------------------------------------------------------

// The amount as typed, made plain (blanks dropped, first comma as a point);
// none unless digits with an optional decimal part.
std::optional<std::string> montantCout(std::string_view texte);
// Appends a cost {id, date, libelle, reference, montant, categorie, lotId}:
// label trimmed and not blank, amount as montantCout reads it, a date, a
// category of the list but `non_ventile`. Refuses (DonneeInvalide) anything else.
Valeur ajouterCout(const Valeur& couts, const Valeur& cout);
Valeur supprimerCout(const Valeur& couts, std::string_view id);

}  // namespace ovrelia

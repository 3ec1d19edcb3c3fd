// Price escalation: the series of a price with its history, the rise rules of
// the simulation and what a rise would cost each running affaire. Nothing here
// writes a store: the simulation works on copies.
#pragma once

#include "core/decimal.hpp"
#include "core/valeur.hpp"
#include "pricing/chiffrage.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// The entry's history followed by its current price, oldest first:
// [{valeur, date, source?}], at most 24 points; empty for a missing entry.
Valeur serieHistorique(const Valeur& entree);

struct RegleHausse {
  std::string nature;  // "toutes" or one of the four natures
  std::string mot;     // a word of the designation, may be empty
  std::string pourcent;
};

// A typed percent: trimmed, comma read as a point, an optional sign ("+8",
// "-5") then digits with an optional decimal part. Blank, a sign alone or
// anything else gives none: such a rule counts as blank.
std::optional<Decimal> pourcentRegle(std::string_view texte);

// The percent of the first rule that applies to the resource, or none.
std::optional<Decimal> regleApplicable(const std::vector<RegleHausse>& regles, const Valeur& ressource);

// value x (1 + percent / 100) at full precision; the value unchanged when the
// percent is empty, unreadable or zero, or the value cannot be read.
std::string majorerPourcent(std::string_view valeur, std::string_view pourcent);

// A copy of the company record with every library price and project override
// of each resource raised by its applicable rule.
Valeur ressourcesMajorees(const Valeur& ressources, const std::vector<RegleHausse>& regles);

struct SurcoutHausse {
  Decimal surcout;  // at dry cost: no K, no rounding
  int nonDetailles = 0;
};
// The extra dry cost of the priced take-off's postes under the rules, from
// the current compositions and the affaire's real prices.
SurcoutHausse surcoutHausse(Chiffrage& chiffrage, const std::vector<RegleHausse>& regles);

struct AffaireSimulee {
  std::string id;
  std::string nom;
  std::string statut;
  EntreesChiffrage entrees;  // the take-off, pricing record and settings as they stand
};

// "etude" for brouillon; "fige" for remise, gagnee, execution; empty otherwise (not shown).
std::string groupeSimulation(std::string_view statut);

// One row per affaire shown, in the given order: {affaire, nom, statut, groupe,
// devise, decimales, totalAvant, totalApres, surcout, ecart, part,
// postesHorsCalcul}; totals are null when the DQE cannot be computed (and
// `totalApres` for a frozen one); `ecart` is after − before, `part` the extra
// cost in percent of the current total to 1 decimal (null without a total).
// Empty when no rule has a readable percent.
Valeur simulerHausse(const std::vector<AffaireSimulee>& affaires, const std::vector<RegleHausse>& regles);

// The same, keeping each affaire's priced take-offs (real and raised) between
// calls: as the rules are typed only the raised prices change, so quantities
// and the real totals are not computed again (Chiffrage::actualiser).
class SimulationHausse {
 public:
  Valeur simuler(const std::vector<AffaireSimulee>& affaires, const std::vector<RegleHausse>& regles);

 private:
  struct Calculs {
    Chiffrage reel;
    Chiffrage majore;
  };
  std::map<std::string, std::unique_ptr<Calculs>, std::less<>> affaires_;
};

// Rules read from a JSON list of {nature, mot, pourcent} (missing fields blank,
// numbers taken by their text); the id a page gives is ignored.
std::vector<RegleHausse> reglesDepuis(const Valeur& liste);

}  // namespace ovrelia

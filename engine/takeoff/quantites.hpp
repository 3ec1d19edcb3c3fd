// Quantities of measurement lines and postes, computed exactly from the
// take-off records; nothing is written back to the take-off.
#pragma once

#include "core/decimal.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/unites.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ovrelia {

struct ResultatLigne {
  bool ok = false;
  Decimal quantite;                    // when ok; negative for a deduction
  std::string erreur;                  // "incomplet" or "invalide" when not ok
  std::optional<Dimension> dimension;  // the missing one, for "incomplet"
  std::string message;                 // French text of the failure
};

struct ResultatPoste {
  std::optional<Decimal> quantite;
  std::string origine;  // "calculee", "saisie", "importee", or empty for none
  int lignesEnErreur = 0;
};

// Keys are views of the ids inside `metre`, which the computation keeps alive.
struct CalculMetre {
  Valeur metre;
  std::unordered_map<std::string_view, ResultatLigne> lignes;
  std::unordered_map<std::string_view, ResultatPoste> postes;
};

// `ligne` and `poste` are take-off records; a missing field reads as empty.
ResultatLigne quantiteLigne(const Valeur& ligne, std::string_view uniteDuPoste);
// The same with the dimensions of the poste's unit already looked up.
ResultatLigne quantiteLigne(const Valeur& ligne, const std::vector<Dimension>& dimensions);
ResultatPoste quantitePoste(const Valeur& poste, const std::vector<const Valeur*>& lignes);
CalculMetre calculerMetre(const Valeur& metre);

// The dimensions of the ligne's poste's unit; none when the parent is not a poste.
std::optional<std::vector<Dimension>> dimensionsDeLigne(const Valeur& metre, std::string_view ligneId);

}  // namespace ovrelia

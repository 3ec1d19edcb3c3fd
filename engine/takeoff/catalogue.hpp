// The built-in project models: lists of lots (some with sub-lots) headed by
// a site set-up lot, and how one becomes the first take-off of an affaire.
#pragma once

#include "core/valeur.hpp"
#include "takeoff/metre.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

struct LotDeModele {
  std::string cle;
  std::string nom;   // French name
  std::string code;  // fixed code, or empty for the numbering
  std::vector<LotDeModele> sousLots;
};

struct Modele {
  std::string cle;
  std::string nom;
  std::string aide;
  std::string numerotation;  // "entiers" or "centaines"
  LotDeModele installation;
  std::vector<LotDeModele> lots;  // for "techniques": every trade, in the fixed order
  bool principal = true;          // offered first; the others are behind "Plus de modèles"
};

const std::vector<Modele>& catalogueDesModeles();
const Modele* modeleDe(std::string_view cle);

// Name of a lot key in the interface language: the caller's dictionary, or
// the French name when the dictionary has none.
using TraductionLot = std::function<std::optional<std::string>(const std::string& cle)>;

// `corps`: the trades chosen for "techniques" (ignored for the other models).
// Throws std::invalid_argument for an unknown model.
Valeur construireModele(std::string_view modele, const std::vector<std::string>& corps, const TraductionLot& traduction,
                        const GenerateurId& nouvelId);

}  // namespace ovrelia

// Which cells of the take-off grid can be edited, and why a cell cannot.
#pragma once

#include "core/valeur.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// The grid's columns: code, designation, unite, nombre, longueur, largeur,
// hauteur, formule, quantite (a poste's quantiteSaisie).
const std::vector<std::string>& colonnesDuMetre();

// Why a cell cannot be edited, structural reasons first so that a locked
// affaire still shows which cells do not apply:
//   "absent"  the record has no field for the column;
//   "formule" a ligne's formula replaces its count and dimensions;
//   "unite"   the poste's unit does not use that dimension ("Sans objet");
//   "calcule" a poste's quantity computed from its lignes;
//   "verrou"  the affaire is locked by its status.
// None when the cell is editable. `enfants`: the node's direct children;
// `unitePoste`: a ligne's poste unit (empty otherwise).
std::optional<std::string_view> raisonNonEditable(const Valeur& noeud, std::size_t enfants, std::string_view unitePoste,
                                                  bool verrou, std::string_view colonne);

// { colonne: reason or null } over every column.
Valeur editionEnValeur(const Valeur& noeud, std::size_t enfants, std::string_view unitePoste, bool verrou);

}  // namespace ovrelia

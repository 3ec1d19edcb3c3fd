// JSON form of a take-off computation: decimals as text, absent values as null.
#pragma once

#include "core/valeur.hpp"
#include "takeoff/quantites.hpp"

namespace ovrelia {

Valeur resultatLigneEnValeur(const ResultatLigne& r);
Valeur resultatPosteEnValeur(const ResultatPoste& r);
Valeur calculMetreEnValeur(const CalculMetre& calcul);
// The same as calculMetreEnValeur(calcul).enJson(), written directly: the
// page asks for it after every change of a large take-off.
std::string calculMetreEnJson(const CalculMetre& calcul);

}  // namespace ovrelia

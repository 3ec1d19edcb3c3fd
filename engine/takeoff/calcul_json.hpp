// JSON form of a take-off computation: decimals as text, absent values as null.
#pragma once

#include "core/valeur.hpp"
#include "takeoff/quantites.hpp"

namespace ovrelia {

Valeur resultatLigneEnValeur(const ResultatLigne& r);
Valeur resultatPosteEnValeur(const ResultatPoste& r);
Valeur calculMetreEnValeur(const CalculMetre& calcul);

}  // namespace ovrelia

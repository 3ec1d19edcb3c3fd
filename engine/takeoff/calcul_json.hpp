// JSON form of a take-off computation: decimals as text, absent values as null.
#pragma once

#include "takeoff/quantites.hpp"

#include <nlohmann/json.hpp>

namespace ovrelia {

nlohmann::json resultatLigneEnJson(const ResultatLigne& r);
nlohmann::json resultatPosteEnJson(const ResultatPoste& r);
nlohmann::json calculMetreEnJson(const CalculMetre& calcul);

}  // namespace ovrelia

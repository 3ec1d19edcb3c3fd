// The plan as JSON values: its summary, and its totals and measures for a zone and a unit.
#pragma once

#include "core/valeur.hpp"
#include "imports/dxf/mesures.hpp"
#include "imports/dxf/plan.hpp"

#include <optional>

namespace ovrelia::dxf {

// version, unites, unite (in use), uniteDeduite, objetsEspacePapier, nombreObjets, boite,
// cadre, origine, calques (names), blocsImbriques.
Valeur resumeEnValeur(const PlanDxf& plan);

// {zone, unite, calques: [layer totals in drawing units], mesures: [plan measures]}.
Valeur mesuresEnValeur(const PlanDxf& plan, const std::optional<Boite>& zone, int unite);

// A zone from [x1, y1, x2, y2] (null: none); throws ArgumentInvalide otherwise.
std::optional<Boite> zoneDepuisValeur(const Valeur& v);

}  // namespace ovrelia::dxf

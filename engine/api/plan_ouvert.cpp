/*
 * Keeps one parsed DXF plan between calls. `ouvrir` reads the bytes, frames the plan and answers
 * with its summary. `mesurer` then totals measures on the kept plan for a zone and unit, without
 * reading the file again.
 */
#include "api/plan_ouvert.hpp"

#include "api/arguments.hpp"
#include "api/reponse.hpp"
#include "imports/dxf/lecture.hpp"
#include "imports/dxf/mesures.hpp"
#include "imports/dxf/vue.hpp"

namespace ovrelia {

std::string PlanOuvert::ouvrir(std::string octets) {
  // The old plan is dropped first, so a read that throws leaves no plan; `plan_` is set only after
  // the summary has been written.
  plan_.reset();
  return repondre([&](std::string& out) {
    auto plan = std::make_unique<dxf::PlanDxf>(dxf::lirePlan(std::move(octets)));
    dxf::cadrer(*plan);
    dxf::resumeEnValeur(*plan).ecrireJson(out);
    plan_ = std::move(plan);
  });
}

std::string PlanOuvert::mesurer(const std::string& argumentsJson) const {
  return repondre([&](std::string& out) {
    if (!plan_) throw ArgumentInvalide("argument.manquant", {{"nom", "plan"}});
    const Valeur a = lireArguments(argumentsJson);
    // A null `unite` falls back to the unit the plan itself uses.
    const int unite = a["unite"].estNull() ? dxf::uniteEnUsage(*plan_) : static_cast<int>(entier(a, "unite"));
    dxf::mesuresEnValeur(*plan_, dxf::zoneDepuisValeur(a["zone"]), unite).ecrireJson(out);
  });
}

}  // namespace ovrelia

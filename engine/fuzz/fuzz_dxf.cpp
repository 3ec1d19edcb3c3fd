// The bytes as a DXF file: read, framed, totalled and measured, or refused
// with the reader's error; never a crash, a read past the text or a hang.
#include "core/messages.hpp"
#include "imports/dxf/lecture.hpp"
#include "imports/dxf/mesures.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ovrelia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  try {
    dxf::PlanDxf plan = dxf::lirePlan(std::string(reinterpret_cast<const char*>(data), taille));
    dxf::cadrer(plan);
    for (const dxf::ObjetPlan& o : plan.objets) {
      if (o.debutTraces + o.nbTraces > plan.traces.size()) std::abort();
      if (!std::isfinite(o.longueur) || !std::isfinite(o.surface)) std::abort();
    }
    for (const dxf::Trace& t : plan.traces)
      if (2 * (static_cast<std::size_t>(t.debut) + t.nbPoints) > plan.points.size()) std::abort();
    const auto calques = dxf::totaliser(plan, dxf::Boite{-1, -1, 1, 1});
    dxf::mesurer(dxf::totaliser(plan, std::nullopt), dxf::uniteEnUsage(plan));
    (void)calques;
  } catch (const DonneeInvalide&) {
  }
  return 0;
}

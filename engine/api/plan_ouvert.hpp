// A DXF plan held open by its reader (the page's worker): read once, then
// totalled again for each zone and unit without reading the file again.
// Every answer is the JSON envelope of api/reponse.hpp.
#pragma once

#include "imports/dxf/plan.hpp"

#include <memory>
#include <string>

namespace ovrelia {

class PlanOuvert {
 public:
  // Reads the file's bytes; the answer is the plan's summary (imports/dxf/vue.hpp).
  std::string ouvrir(std::string octets);
  // {zone: [x1, y1, x2, y2] | null, unite: code | absent (the unit in use)} -> totals and measures.
  std::string mesurer(const std::string& argumentsJson) const;
  // The display geometry (empty before a plan is read).
  const dxf::PlanDxf* plan() const { return plan_.get(); }

 private:
  std::unique_ptr<dxf::PlanDxf> plan_;
};

}  // namespace ovrelia

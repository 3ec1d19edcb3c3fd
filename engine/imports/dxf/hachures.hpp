// The area of a HATCH from its boundary paths: outer paths minus islands.
#pragma once

#include "imports/dxf/geometrie.hpp"
#include "imports/dxf/paires.hpp"

#include <vector>

namespace ovrelia::dxf {

struct Hachure {
  double surface = 0;
  std::vector<std::vector<Pt>> contours;  // each path's vertices (display and box)
};

// `groupes` are the entity's groups after its (0, HATCH) pair. A path or edge
// count larger than what the entity holds throws DonneeInvalide (dxf.compteInvalide).
Hachure lireHachure(const std::vector<Paire>& groupes);

}  // namespace ovrelia::dxf

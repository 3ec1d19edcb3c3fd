// Merging a reviewed import proposal into the take-off: new nodes appended,
// existing ones untouched (or an empty take-off in mode remplacer).
#pragma once

#include "core/valeur.hpp"
#include "imports/assemblage.hpp"
#include "takeoff/metre.hpp"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ovrelia {

enum class ModeImport { Ajouter, Remplacer };

// The retained elements in element order. An element goes under the node made
// for its nearest retained ancestor that is (still) a lot, else the root: an
// element the reviewer turned from lot to poste hands its contents upward.
// `rappel` receives (element id, new poste id).
Valeur fusionnerProposition(const Valeur& metre, const std::vector<ElementImport>& elements,
                            const std::set<std::string>& retenus, ModeImport mode, const GenerateurId& nouvelId,
                            const std::function<void(const std::string&, const std::string&)>& rappel = {});

}  // namespace ovrelia

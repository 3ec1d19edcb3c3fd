// Pricing operations of the workspace API (resources, unit price analysis,
// coefficient K, diagnostics, DQE): answered here, or none when `operation`
// is not one of them.
#pragma once

#include "core/valeur.hpp"
#include "workspace/espace.hpp"

#include <optional>
#include <string>

namespace ovrelia {

std::optional<Valeur> executerPrix(Espace& espace, const std::string& operation, const Valeur& arguments);

}  // namespace ovrelia

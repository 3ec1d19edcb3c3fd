// Pricing operations of the workspace API (resources, unit price analysis,
// coefficient K, diagnostics, DQE): answered here, or none when `operation`
// is not one of them.
#pragma once

#include "core/valeur.hpp"
#include "workspace/espace.hpp"
#include "workspace/etape.hpp"

#include <optional>
#include <string>

namespace ovrelia {

std::optional<Valeur> executerPrix(Espace& espace, const std::string& operation, const Valeur& arguments);

// The DQE counts of an affaire (the affaire list's next steps), kept per
// affaire while its documents keep their identity.
ChiffresDqe chiffresDqe(Espace& espace, const std::string& affaire);

}  // namespace ovrelia

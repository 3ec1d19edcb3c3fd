// Company settings: identity, country, pricing defaults, rounding, VAT,
// currency and the thresholds of the pre-submission checks.
#pragma once

#include "core/valeur.hpp"

#include <string_view>

namespace ovrelia {

Valeur parametresParDefaut();

// Loading rule: group objects laid over their defaults member by member,
// plain fields kept only when they are text.
Valeur fusionParametres(const Valeur& stocke, const Valeur& defauts);

// Choosing the head-office country: stores it and, in the same change, the
// pack's currency (or the country's, or the current one), the pack's VAT and
// social charges when the pack has them. Returns the changed top-level fields.
Valeur changementPaysEntreprise(const Valeur& parametres, std::string_view pays);

}  // namespace ovrelia

// The formula language of a measurement line: numbers (decimal comma or
// point), + - * / with the usual precedence, unary signs and parentheses.
#pragma once

#include "core/decimal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

// Evaluates exactly in the decimal context; throws CalcError on bad input.
Decimal evaluerFormule(std::string_view formule);
// The same, with none and the message in `erreur` on bad input.
std::optional<Decimal> evaluerFormule(std::string_view formule, std::string& erreur);

// The same through the general decimal arithmetic alone, without the short
// path (`evaluerFormuleCourte`) tried first: what that path is checked against.
Decimal evaluerFormuleGenerale(std::string_view formule);
std::optional<Decimal> evaluerFormuleGenerale(std::string_view formule, std::string& erreur);

}  // namespace ovrelia

// Runs one row of a decimal test-vector file (op, a, b, digits, rounding),
// so that the native and WebAssembly builds can be checked on the same rows.
#pragma once

#include <string>
#include <string_view>

namespace ovrelia {

// Operations: plus, minus, times, div (to `digits` significant digits),
// ceil, floor, trunc, round (to an integer), toDP and toFixed (to `b` places).
// Returns the plain result, or "ERREUR <message>" when the row cannot run.
std::string executerVecteurDecimal(std::string_view op, std::string_view a, std::string_view b, std::string_view digits,
                                   std::string_view rounding);

}  // namespace ovrelia

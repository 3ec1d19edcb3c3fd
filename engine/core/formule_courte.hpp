// The formulas estimators type most ("=2*(3,5+4.2)*0,15", "12 x 3.4 / 4"):
// short numbers and operations whose exact results stay under 2^127, which
// therefore equal what the 40-digit decimal arithmetic gives, since nothing
// there would round. Computed in 128-bit integers, without building a
// decimal per number and per step.
#pragma once

#include "core/decimal.hpp"

#include <optional>
#include <string_view>

namespace ovrelia {

// The value of `formule` when it is well formed and every number and result
// is short as above, save a quotient without a finite expansion as the last
// operation (rounded by the decimal division itself, as the general path
// would); none otherwise, errors included: the general evaluator then decides.
std::optional<Decimal> evaluerFormuleCourte(std::string_view formule);
// The same value written into `sortie`, as -|value| with `moinsValeurAbsolue`
// (a deduction), without a temporary decimal; false, `sortie` untouched, when
// the general evaluator is to decide.
bool evaluerFormuleCourteDans(std::string_view formule, Decimal& sortie, bool moinsValeurAbsolue = false);

}  // namespace ovrelia

// The views the page and the tool show, built from a priced take-off:
// JSON values with decimals as text and absent values as null.
#pragma once

#include "core/valeur.hpp"
#include "pricing/chiffrage.hpp"
#include "pricing/diagnostics.hpp"

#include <string_view>

namespace ovrelia {

Valeur calculPosteEnValeur(const CalculPoste& c);
// Lots and postes in tree order with quantities, dry costs, K and selling
// prices, and the totals of the pricing screen.
Valeur vuePrix(Chiffrage& chiffrage);
// The diagnostics, the readiness summary and the counts per section.
Valeur vueDiagnostics(Chiffrage& chiffrage, std::string_view maintenant);
Valeur diagnosticEnValeur(const Diagnostic& d);

}  // namespace ovrelia

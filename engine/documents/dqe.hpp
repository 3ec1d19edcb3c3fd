// The DQE document: the affaire's priced take-off as rows and totals
// (amounts as pricing/montants.hpp computes them).
#pragma once

#include "core/valeur.hpp"
#include "pricing/montants.hpp"

namespace ovrelia {

class Chiffrage;

// The affaire's DQE as the page and the tool show it: rows in display order
// (lot, its content, its subtotal), totals, currency and counts.
Valeur dqeEnValeur(const Chiffrage& chiffrage);
// The same without the rows: totals, currency and counts (the affaire list shows them).
Valeur totauxDqeEnValeur(const Chiffrage& chiffrage);

}  // namespace ovrelia

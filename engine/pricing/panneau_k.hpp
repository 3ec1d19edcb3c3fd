// What the K panels show: the affaire's five fields against the company's,
// the K with its exact fraction and margin, and the settings preview of the
// company K, rounding and accounting-based overhead rate.
#pragma once

#include "core/valeur.hpp"
#include "pricing/coefficient_k.hpp"

namespace ovrelia {

// {k, numerateur, denominateur, marge (percent, step 0.1), fc, s (percents), beneficeNegatif};
// {erreur} with the message when the fields cannot make a K.
Valeur affichageK(const PourcentsK& pourcents);

// The affaire's panel: each field's own value (null when it follows the
// company), the company's and the one in force; the number of overrides; the
// K display; frozen values and date once the prices are frozen.
Valeur panneauK(const Valeur& kEntreprise, const Valeur& prixAffaire);

// Overheads ÷ turnover × 100 rounded to 2 decimals, when both read and the turnover is above 0.
std::optional<Decimal> tauxFraisGeneraux(const Valeur& comptabilite);

// The settings preview: the company K display, 100 000 through K and
// rounding, 213 561.3 through the rounding, the accounting rate.
Valeur apercuChiffrage(const Valeur& parametres);

}  // namespace ovrelia

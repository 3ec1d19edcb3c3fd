// Versions of the priced bill: the snapshot kept at each submission, and the
// comparison of two snapshots poste by poste.
#pragma once

#include "core/valeur.hpp"

#include <optional>
#include <string_view>

namespace ovrelia {

class Chiffrage;

// {devise, totalHt, lignes: [{id, code, designation, unite, quantite, pu, montant}]}, postes in
// tree order; none when the DQE cannot be computed or the take-off has no poste.
std::optional<Valeur> instantane(const Chiffrage& chiffrage);
// What a submission without a computable DQE records: no line, total "0".
Valeur instantaneVide(std::string_view devise);

// Reference `a` against compared `b`, matched by poste id: the lines of `b` in
// its order, then those only in `a`; the two totals and their difference.
// Each line carries the poste's identity once and, per side, its quantity,
// unit price and amount.
// Snapshots in different currencies are never subtracted: amounts and prices
// then carry no gap and `memeDevise` is false.
// With `seulementEcarts`, the lines marked `identique` are counted
// (`identiques`) but left out, as the screen shows them at first: the totals
// still cover every line.
Valeur comparer(const Valeur& a, const Valeur& b, bool seulementEcarts = false);

}  // namespace ovrelia

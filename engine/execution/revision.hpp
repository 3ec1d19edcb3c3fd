// The contract's price revision formula P = P0 x (a + sum of b x I / I0):
// its check, its evaluation with the month's indices, and the coefficient a
// situation is billed with.
#pragma once

#include "core/decimal.hpp"
#include "core/valeur.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

struct VerificationFormule {
  // "nombre_invalide", "code_vide", "code_double", "base_nulle", "somme": each once, in the order met.
  std::vector<std::string> erreurs;
  std::optional<Decimal> somme;  // a + sum of b; none when one of them cannot be read
};

// `formule`: {fixe, termes: [{code, coefficient, base}]}, every field a text.
VerificationFormule validerFormule(const Valeur& formule);

// The coefficient rounded half up to `decimales` places. Raises CalcError
// "revision.formuleInvalide" or "revision.indiceManquant".
Decimal appliquerFormule(const Valeur& formule, const Valeur& indices, int decimales = 4);

struct CoefficientRevision {
  std::string etat;  // "manuel", "formule", "formule_invalide", "indices_manquants"
  std::string coefficient;
};

// The coefficient of a situation: typed by hand when there is no formula, else
// the formula's with the situation's indices, else 1.
CoefficientRevision coefficientDeRevision(const Valeur& document, const Valeur& situation);

// A formula with no term and a blank fixed part counts as none.
bool formuleRenseignee(const Valeur& formule);

}  // namespace ovrelia

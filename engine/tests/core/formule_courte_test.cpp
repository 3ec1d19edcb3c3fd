/*
 * Compares the short formula evaluator, which answers with an optional and declines what it cannot
 * handle, against the general evaluator. Two helpers turn both results into comparable text. The
 * first test fixes which formulas the short path takes and their values. The second generates
 * random formulas and requires the same text from both paths whenever the short one answers.
 */
#include "core/formule_courte.hpp"
#include "core/calc_error.hpp"
#include "core/formule.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace ovrelia {
namespace {

// Turns a `CalcError` into `! ` followed by its message, so failing formulas compare as text
// instead of throwing.
std::string general(const std::string& f) {
  try {
    return evaluerFormuleGenerale(f).toString();
  } catch (const CalcError& e) {
    return std::string("! ") + e.what();
  }
}

// `(general)` marks a formula the short path declined.
std::string court(const std::string& f) {
  auto v = evaluerFormuleCourte(f);
  return v ? v->toString() : "(general)";
}

// What the short path answers itself, and what it must leave to the general one.
TEST(FormuleCourte, TakesTheCommonCasesAndLeavesTheRest) {
  struct Case {
    const char* formule;
    const char* attendu;
  };
  // Per these cases, the short path declines a division by zero, syntax errors, more than 19
  // digits in a number, and an intermediate value beyond 2^127. It also declines an inexact
  // quotient that is then added to or multiplied, as in `1/3+1` and `2/7*7`, while a lone `1/3` is
  // answered.
  const Case cases[] = {
      {"=2*(3,50+4,20)*2,80", "43.12"},
      {" = 12 x 3.4 / 4 ", "10.2"},
      {"2×3÷4", "1.5"},
      {"7 − 9", "-2"},
      {"-(2+3)*-2", "10"},
      {"--2", "2"},
      {"1/8", "0.125"},
      {"3/6", "0.5"},
      {"0,1+0,2", "0.3"},
      {"-0*5", "0"},
      {"21/7/3", "1"},
      {"1/1024", "0.0009765625"},
      {"9999999999999999999*9999999999999999999", "99999999999999999980000000000000000001"},
      {"1/3", "0.3333333333333333333333333333333333333333"},
      {"=-(2,5*4/3)", "-3.333333333333333333333333333333333333333"},
      {"2/7*7", "(general)"},
      {"1/3+1", "(general)"},
      {"4/(2-2)", "(general)"},
      {"2(3)", "(general)"},
      {"1,2,3", "(general)"},
      {"2^3", "(general)"},
      {"", "(general)"},
      {"=", "(general)"},
      {"(2+3", "(general)"},
      {"2 + .", "(general)"},
      {"1\u00a0+\u00a01", "(general)"},
      {"12345678901234567890", "(general)"},                        // more than 19 digits
      {"9999999999999999999*9999999999999999999*99", "(general)"},  // beyond 2^127
      {"1000000000000000000+0.0000000000000000001", "(general)"},   // aligned, beyond 2^127
  };
  for (const Case& c : cases) EXPECT_EQ(court(c.formule), c.attendu) << c.formule;
}

// Random formulas with the operators, signs, separators and spaces users type:
// whenever the short path answers, the general arithmetic gives the same value.
TEST(FormuleCourte, AgreesWithTheGeneralArithmetic) {
  // A fixed seed makes any failing formula reproducible.
  std::mt19937_64 hasard(20261214);
  auto entier = [&](int min, int max) { return std::uniform_int_distribution<int>(min, max)(hasard); };
  auto nombre = [&] {
    std::string n;
    // One number in ten gets 10 to 21 digits, to cross the 19-digit limit of the short path.
    const int chiffres = entier(0, 9) == 0 ? entier(10, 21) : entier(1, 5);
    // The value -1 means no separator, about one number in three. A position of 0 gives `,5` and a
    // position equal to `chiffres` gives `5.`.
    const int separateur = entier(0, 2) > 0 ? entier(0, chiffres) : -1;
    for (int i = 0; i <= chiffres; ++i) {
      if (i == separateur) n += entier(0, 1) ? ',' : '.';
      if (i < chiffres) n += static_cast<char>('0' + entier(0, 9));
    }
    return n;
  };
  const char* ops[] = {"+", "-", "*", "/", " x ", "×", "÷", "−", " + ", " / "};
  // Builds expressions recursively; depth is capped at 3 nested parentheses.
  std::function<std::string(int)> expression = [&](int profondeur) {
    std::string e;
    const int termes = entier(1, 4);
    for (int t = 0; t < termes; ++t) {
      if (t > 0) e += ops[entier(0, 9)];
      if (entier(0, 5) == 0) e += entier(0, 1) ? "-" : "+";
      if (profondeur < 3 && entier(0, 3) == 0) {
        e += '(';
        e += expression(profondeur + 1);
        e += ')';
      } else {
        e += nombre();
      }
    }
    return e;
  };
  int courts = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    // One formula in four starts with `=`.
    std::string f = entier(0, 3) == 0 ? "=" : "";
    f += expression(0);
    auto v = evaluerFormuleCourte(f);
    if (!v) continue;
    ++courts;
    ASSERT_EQ(v->toString(), general(f)) << f;
  }
  // Most of them are short enough: the comparison above ran on thousands.
  EXPECT_GT(courts, n / 3);
}

}  // namespace
}  // namespace ovrelia

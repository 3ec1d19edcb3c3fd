/*
 * Checks the general formula evaluator's values and its exact error messages. The messages are
 * checked through both the throwing form and the form that fills a string. It also checks that
 * very deep nesting of parentheses and signs still evaluates.
 */
#include "core/formule.hpp"
#include "core/calc_error.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Reports errors as `! ` plus the message, so values and failures share one expected column.
std::string evalue(const std::string& f) {
  try {
    return evaluerFormule(f).toString();
  } catch (const CalcError& e) {
    return std::string("! ") + e.what();
  }
}

TEST(Formule, Values) {
  struct Case {
    const char* formule;
    const char* valeur;
  };
  const Case cases[] = {
      {"=2*(3,50+4,20)*2,80", "43.12"},
      {"2 x 3", "6"},
      {"2×3÷4", "1.5"},
      {"2 X 3", "6"},
      {"1+2*3", "7"},
      {"(1+2)*3", "9"},
      {"10-4-3", "3"},
      {"64/4/2", "8"},
      {"-2*3", "-6"},
      {"2*-3", "-6"},
      {"--2", "2"},
      {"+-+2", "-2"},
      {"2 − 5", "-3"},
      {",5+.5", "1"},
      {"5.*2", "10"},
      {"1/3*3", "0.9999999999999999999999999999999999999999"},
      {"  = 7 ", "7"},
      {"2 - -3 * 4", "14"},
      {"-(2+3)*2", "-10"},
      {"1\u00a0+\u00a01", "2"},
      // Numbers of 64 characters and more (read from a copy of another size), with a comma or a point.
      {"1000000000000000000000000000000000000000000000000000000000000,25*4",
       "4000000000000000000000000000000000000000000000000000000000000"},
      {"0.00000000000000000000000000000000000000000000000000000000000001*2",
       "0.00000000000000000000000000000000000000000000000000000000000002"},
  };
  // Values cover `x`, `X`, `×`, `÷` and `−` as operators, both comma and point as the decimal
  // separator, and a no-break space.
  for (const Case& c : cases) EXPECT_EQ(evalue(c.formule), c.valeur) << c.formule;
}

TEST(Formule, Errors) {
  struct Case {
    const char* formule;
    const char* message;
  };
  const Case cases[] = {
      {"2(3)", "! Symbole inattendu : ("},
      {"1,2,3", "! Nombre invalide : 1,2,3"},
      {"2^3", "! Caractère non autorisé : ^"},
      {"(2+3", "! Parenthèse fermante manquante"},
      {"4/(2-2)", "! Division par zéro"},
      {"=", "! Formule vide"},
      {"   ", "! Formule vide"},
      {"2+", "! Formule incomplète"},
      {"(", "! Formule incomplète"},
      {"2*)", "! Symbole inattendu : )"},
      {"2)", "! Symbole inattendu : )"},
      {"*2", "! Symbole inattendu : *"},
      {"2 3", "! Symbole inattendu : 3"},
      {"1+2 3", "! Symbole inattendu : 3"},
      {"(2 3)", "! Parenthèse fermante manquante"},
      {"2 + a", "! Caractère non autorisé : a"},
      {"2 % 3", "! Caractère non autorisé : %"},
      {"3 ≤ 4", "! Caractère non autorisé : ≤"},
      {"2 + .", "! Caractère non autorisé : ."},
      {"1/0 2", "! Division par zéro"},  // computed before the leftover token is seen
      {"1.2.3", "! Nombre invalide : 1.2.3"},
      // Overlong forms of '7' and '+', a surrogate: not characters, never read as what they encode.
      {"1\xC0\xB7"
       "4 / 4",
       "! Caractère non autorisé : \uFFFD"},
      {"1\xC0\xAB"
       "2",
       "! Caractère non autorisé : \uFFFD"},
      {"1\xE0\x80\xB7", "! Caractère non autorisé : \uFFFD"},
      {"1+\xED\xA0\x80", "! Caractère non autorisé : \uFFFD"},
  };
  // Each error must come out identically from the throwing form and the non-throwing one.
  for (const Case& c : cases) {
    EXPECT_EQ(evalue(c.formule), c.message) << c.formule;
    // The same message without a throw.
    std::string erreur;
    // The non-throwing form reports failure through its return value and leaves the message in
    // `erreur`, without the `! ` prefix.
    EXPECT_FALSE(evaluerFormule(c.formule, erreur)) << c.formule;
    EXPECT_EQ("! " + erreur, c.message) << c.formule;
  }
}

TEST(Formule, DeepNestingNeitherCrashesNorFails) {
  const int depth = 100000;
  // With 100000 nested pairs around `2`, the result is 2*3 = 6.
  std::string f = std::string(depth, '(') + "2" + std::string(depth, ')') + "*3";
  EXPECT_EQ(evalue(f), "6");
  std::string ouverte = std::string(depth, '(') + "2";
  // Opening parentheses that are never closed must still yield the specific message, not a generic
  // failure.
  EXPECT_EQ(evalue(ouverte), "! Parenthèse fermante manquante");
  std::string signes = std::string(depth, '-') + "2";
  // 100000 minus signs is an even count, so they cancel and leave `2`.
  EXPECT_EQ(evalue(signes), "2");
}

}  // namespace
}  // namespace ovrelia

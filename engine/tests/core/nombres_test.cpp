/*
 * Exercises the number helpers on typed text and on Decimal: reading a typed value with comma or
 * point, a short product of typed numbers checked against the general path, strict decimal
 * parsing, rounding to decimals or to a step, and percentages. Failures surface as CalcError,
 * whose what() holds the French message. The helpers ou and message turn an optional result or a
 * thrown error into one string, so each table row compares a single expected text.
 */
#include "core/nombres.hpp"
#include "core/calc_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace ovrelia {
namespace {

// An empty optional shows as "<aucun>", which the tables use for input read as no number.
std::string ou(const std::optional<Decimal>& d) { return d ? d->toString() : "<aucun>"; }

// Only CalcError is caught; any other exception escapes and fails the test.
std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const CalcError& e) {
    return e.what();
  }
  return "<pas d'erreur>";
}

TEST(NombreSaisi, AcceptsPlainDecimalsOnly) {
  struct Case {
    std::optional<std::string> in;
    std::string out;
  };
  // Absent, empty or blank input gives no number; outer spaces are trimmed, comma or point serves
  // as separator, leading zeros and a trailing point are dropped, while grouping, a plus sign, an
  // exponent or several separators throw with the input echoed.
  const Case cases[] = {
      {std::nullopt, "<aucun>"},
      {"", "<aucun>"},
      {"   ", "<aucun>"},
      {"12", "12"},
      {"12.", "12"},
      {"12.5", "12.5"},
      {".5", "0.5"},
      {"-3,25", "-3.25"},
      {"-2", "-2"},
      {" 7,50 ", "7.5"},
      {"-.5", "-0.5"},
      {"0012", "12"},
      {"1 000", "Nombre invalide : 1 000"},
      {"1.000,5", "Nombre invalide : 1.000,5"},
      {"+3", "Nombre invalide : +3"},
      {"1e3", "Nombre invalide : 1e3"},
      {"1,2,3", "Nombre invalide : 1,2,3"},
      {"-", "Nombre invalide : -"},
      {",", "Nombre invalide : ,"},
      {"douze", "Nombre invalide : douze"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      // The optional string is narrowed to an optional string_view into c.in, which outlives the
      // call.
      got = ou(nombreSaisi(c.in ? std::optional<std::string_view>(*c.in) : std::nullopt));
    } catch (const CalcError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.out) << (c.in ? *c.in : "<absent>");
  }
}

// The short product must be the very value a chain of multiplications of the
// numbers read by `nombreSaisi` gives, whenever it gives one at all, and it must
// give one for the plain short numbers lignes hold.
TEST(ProduitSaisiCourt, AgreesWithTheGeneralPathOrStandsAside) {
  // The texts run from plain short numbers to very long digit runs, spaces, signs, exponents and
  // non-ASCII bytes; all 29 × 29 × 29 = 24389 ordered triples are tried.
  const std::vector<std::string> textes = {"0",
                                           "-0",
                                           "007",
                                           ".5",
                                           "5.",
                                           "1,5",
                                           "-2,25",
                                           "12,500",
                                           "-.5",
                                           ",5",
                                           "1,",
                                           "18",
                                           "7,25",
                                           "0,000000000000000001",
                                           "9999999999999999999",
                                           "1844674407370955161,5",
                                           "12345678901234567890",
                                           "99999999999999999999",
                                           "1.5,2",
                                           "1,5,2",
                                           " 2",
                                           "2 ",
                                           "",
                                           "-",
                                           "+1",
                                           "1e3",
                                           "abc",
                                           "\xd9\xa1",
                                           "2\xc2\xa0"};
  // Every triple drawn only from these forms must get a short product.
  const std::vector<std::string> simples = {"0", "-0", "007", ".5", "5.", "1,5", "-2,25", "12,500", "18", "7,25"};
  // Multiplies the nombreSaisi values left to right; a blank text or a thrown CalcError makes the
  // whole product absent. For example "1,5", "-2,25", "18" gives 1.5 × -2.25 = -3.375, then × 18 =
  // -60.75.
  auto general = [](const std::vector<std::string_view>& f) -> std::optional<Decimal> {
    try {
      std::optional<Decimal> v;
      for (std::string_view t : f) {
        auto n = nombreSaisi(t);
        if (!n) return std::nullopt;
        // The first number seeds v, so a product of one text is that number itself.
        v = v ? *v * *n : *n;
      }
      return v;
    } catch (const CalcError&) {
      return std::nullopt;
    }
  };
  auto estSimple = [&](std::string_view t) { return std::find(simples.begin(), simples.end(), t) != simples.end(); };
  int courts = 0;
  for (const std::string& a : textes) {
    for (const std::string& b : textes) {
      for (const std::string& c : textes) {
        const std::vector<std::string_view> f = {a, b, c};
        auto court = produitSaisiCourt(f.data(), f.size());
        // When the short path answers, the general one must answer too, with equal text, value and
        // sign; the sign is compared on its own since products with "-0" can be zero and neither
        // text nor equality need show it.
        if (court) {
          ++courts;
          auto attendu = general(f);
          ASSERT_TRUE(attendu) << a << " x " << b << " x " << c;
          EXPECT_EQ(court->toString(), attendu->toString()) << a << " x " << b << " x " << c;
          EXPECT_EQ(*court, *attendu);
          EXPECT_EQ(court->isNegative(), attendu->isNegative()) << a << " x " << b << " x " << c;
        } else {
          // When the short path stands aside, at least one of the three texts must be outside
          // simples.
          EXPECT_FALSE(estSimple(a) && estSimple(b) && estSimple(c)) << a << " x " << b << " x " << c;
        }
      }
    }
  }
  // The 1000 triples from simples alone already count 1000, so this also asks that some other
  // triple take the short path.
  EXPECT_GT(courts, 1000);
  // Past 2^128 the general path rounds: the short one stands aside.
  const std::string_view grands[] = {"9999999999999999999", "9999999999999999999", "9999999999999999999"};
  // (10^19 − 1)^3 is near 10^57, far past 2^128 ≈ 3.4 × 10^38.
  EXPECT_FALSE(produitSaisiCourt(grands, 3));
}

TEST(DecimalStrict, FailsOnBlankAndNonFinite) {
  // Unlike nombreSaisi, outer spaces and an exponent are accepted here: " 1e3 " gives 1000, while
  // blank text and non-finite spellings throw.
  EXPECT_EQ(decimalStrict(" 1e3 ").toString(), "1000");
  EXPECT_EQ(message([] { decimalStrict("  "); }), "Valeur décimale vide");
  EXPECT_EQ(message([] { decimalStrict("Infinity"); }), "Valeur décimale invalide : Infinity");
  EXPECT_EQ(message([] { decimalStrict("NaN"); }), "Valeur décimale invalide : NaN");
}

TEST(Arrondis, ToDecimalsAndToStep) {
  // Halves round away from zero at the given count of decimals: 2.345 gives 2.35 and -2.345 gives
  // -2.35.
  EXPECT_EQ(arrondirDecimales(Decimal::parse("2.345"), 2).toString(), "2.35");
  EXPECT_EQ(arrondirDecimales(Decimal::parse("-2.345"), 2).toString(), "-2.35");
  EXPECT_EQ(message([] { arrondirDecimales(Decimal(1), -1); }), "Nombre de décimales invalide : -1");
  // The count may also arrive as text; a fractional count is rejected with the text echoed.
  EXPECT_EQ(message([] { arrondirDecimales(Decimal(1), "2.5"); }), "Nombre de décimales invalide : 2.5");

  struct Case {
    const char* valeur;
    const char* pas;
    const char* sens;
    const char* out;
  };
  // proche goes to the nearest multiple with halves away from zero (-0.5 gives -1); superieur goes
  // up toward positive infinity, so -1231 by 5 gives -1230 and an exact multiple stays. Steps need
  // not be powers of ten: 1234 / 11 ≈ 112.18 rounds to 112, giving 1232; 1234 / 0.15 ≈ 8226.67
  // rounds to 8227, giving 1234.05.
  const Case cases[] = {
      {"1234.5", "5", "proche", "1235"},
      {"1231", "5", "superieur", "1235"},
      {"1231", "5", "proche", "1230"},
      {"0.5", "1", "proche", "1"},
      {"-0.5", "1", "proche", "-1"},
      {"1230", "5", "superieur", "1230"},
      {"12.34", "0.05", "proche", "12.35"},
      {"-1231", "5", "superieur", "-1230"},
      {"7", "0", "proche", "Le pas d'arrondi doit être strictement positif"},
      {"7", "-5", "proche", "Le pas d'arrondi doit être strictement positif"},
      // Powers of ten, each way, and steps that only look like one.
      {"1234.5", "1", "proche", "1235"},
      {"1234.49", "1", "proche", "1234"},
      {"1234.01", "1", "superieur", "1235"},
      {"-1234.5", "1", "proche", "-1235"},
      {"-1234.9", "1", "superieur", "-1234"},
      {"1250", "100", "proche", "1300"},
      {"1201", "100", "superieur", "1300"},
      {"12.345", "0.01", "proche", "12.35"},
      {"12.341", "0.010", "superieur", "12.35"},
      {"1234.5", " 1.00 ", "proche", "1235"},
      {"1234", "1.5", "proche", "1234.5"},
      {"1234", "11", "proche", "1232"},
      {"1234", "0.15", "proche", "1234.05"},
      {"0.0004", "0.001", "proche", "0"},
      {"999.5", "1", "proche", "1000"},
      // More digits than the precision: the quotient rounds to 40 digits first, as it always did.
      {"0.499999999999999999999999999999999999999999", "1", "proche", "1"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      // The step travels as text with its direction, so it is parsed inside arrondirAuPas: " 1.00
      // " still counts as 1, and a zero or negative step throws there.
      got = arrondirAuPas(Decimal::parse(c.valeur), {c.pas, c.sens}).toString();
    } catch (const CalcError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.out) << c.valeur << " pas " << c.pas << " " << c.sens;
  }
  // A power of ten written plainly takes a shorter way than the same step
  // written with an exponent: both give the same prices.
  const char* valeurs[] = {"0",
                           "0.5",
                           "-0.5",
                           "1234.5",
                           "-1234.5",
                           "1249.999",
                           "1250",
                           "0.004999",
                           "0.005",
                           "98765.4321",
                           "-0.0001",
                           "1.333333333333333333333333333333333333333",
                           "-142.8571428571428571428571428571428571429",
                           "999999999999999999999.5"};
  // Each plain power of ten is paired with its exponent spelling; the values include ties at the
  // step's edge, long fractions at full precision and a very large value, so both ways must agree
  // on ties and on digits past the precision.
  const std::pair<const char*, const char*> pas[] = {{"1", "1e0"}, {"100", "1e2"}, {"0.01", "1e-2"}, {"0.1", "1e-1"}};
  for (const char* v : valeurs) {
    for (const auto& [simple, avecExposant] : pas) {
      for (const char* sens : {"proche", "superieur"}) {
        EXPECT_EQ(arrondirAuPas(Decimal::parse(v), {simple, sens}).toString(),
                  arrondirAuPas(Decimal::parse(v), {avecExposant, sens}).toString())
            << v << " pas " << simple << " " << sens;
      }
    }
  }
}

TEST(Pourcentages, PercentAndChange) {
  // The percentage is read as typed text and divided by 100, so "12,5" gives 0.125.
  EXPECT_EQ(ou(pourcentage("18")), "0.18");
  EXPECT_EQ(ou(pourcentage("12,5")), "0.125");
  EXPECT_EQ(ou(pourcentage("")), "<aucun>");
  // The change is (a − b) / b × 100: (110 − 100) / 100 gives 10, and (90 − 120) / 120 gives -25.
  EXPECT_EQ(ou(ecartPourcent("110", "100")), "10");
  EXPECT_EQ(ou(ecartPourcent("90", "120")), "-25");
  // (1 − 3) / 3 × 100 has a repeating 6, cut to the precision with its last digit rounded up to 7.
  EXPECT_EQ(ou(ecartPourcent("1", "3")), "-66.66666666666666666666666666666666666667");
  // A zero base or a missing input gives no change at all rather than an error.
  EXPECT_EQ(ou(ecartPourcent("5", "0")), "<aucun>");
  EXPECT_EQ(ou(ecartPourcent("", "10")), "<aucun>");
  EXPECT_EQ(ou(ecartPourcent("10", std::nullopt)), "<aucun>");
}

}  // namespace
}  // namespace ovrelia

#include "core/decimal.hpp"
#include "core/entiers128.hpp"
#include "core/vecteurs_decimaux.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace ovrelia {
namespace {

Decimal D(const char* s) { return Decimal::parse(s); }

TEST(Decimal, PlainTextOutput) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"0.000", "0"},
      {"12.50", "12.5"},
      {"-3.25", "-3.25"},
      {"1e3", "1000"},
      {"1.5e-7", "0.00000015"},
      {".5", "0.5"},
      {"5.", "5"},
      {"+7", "7"},
      {"000123.4500", "123.45"},
      {"123456789012345678901234567890.123456789", "123456789012345678901234567890.123456789"},
  };
  for (const Case& c : cases) EXPECT_EQ(D(c.in).toString(), c.out) << c.in;
}

TEST(Decimal, RejectsNonNumbers) {
  for (const char* bad : {"", "-", ".", "1..2", "1,5", "abc", "Infinity", "NaN", "1e", "1 2", "--1"}) {
    EXPECT_THROW(D(bad), DecimalSyntaxError) << bad;
  }
}

TEST(Decimal, ArithmeticRoundsOnceToFortyDigits) {
  EXPECT_EQ((D("1") / D("3")).toString(), "0.3333333333333333333333333333333333333333");
  EXPECT_EQ((D("1") / D("3") * D("3")).toString(), "0.9999999999999999999999999999999999999999");
  EXPECT_EQ((D("2") / D("3")).toString(), "0.6666666666666666666666666666666666666667");
  EXPECT_EQ((D("-2") / D("3")).toString(), "-0.6666666666666666666666666666666666666667");
  EXPECT_EQ((D("0.1") + D("0.2")).toString(), "0.3");
  EXPECT_EQ((D("3.50") * D("4.20")).toString(), "14.7");
  // A tie at the 41st digit rounds away from zero.
  EXPECT_EQ((D("1000000000000000000000000000000000000000") + D("0.5")).toString(),
            "1000000000000000000000000000000000000001");
  EXPECT_EQ((D("-1000000000000000000000000000000000000000") - D("0.5")).toString(),
            "-1000000000000000000000000000000000000001");
  // Tiny addends far below the last kept digit still count for directed rounding.
  DecimalContext up{40, RoundingMode::Up};
  EXPECT_EQ(Decimal::add(D("1"), D("1e-500"), up).toString(), "1.000000000000000000000000000000000000001");
  EXPECT_EQ(Decimal::sub(D("1"), D("1e-500"), DecimalContext::standard()).toString(), "1");
  EXPECT_EQ(Decimal::sub(D("1"), D("1e-500"), DecimalContext{40, RoundingMode::Down}).toString(),
            "0.9999999999999999999999999999999999999999");
  EXPECT_THROW(D("1") / D("0"), DecimalRangeError);
}

// Short operands take a 64-bit division path; the same values written with
// coefficients above 2^64 take the general one: both must agree exactly, at
// every precision and rounding mode (exact quotients, repeating ones, ties).
TEST(Decimal, ShortDivisionAgreesWithTheGeneralOne) {
  std::uint64_t graine = 88172645463325252ULL;
  auto suivant = [&] {
    graine ^= graine << 13, graine ^= graine >> 7, graine ^= graine << 17;
    return graine;
  };
  const Decimal m = Decimal::parse("36472996377170786403");  // 3^41, over 2^64: x/y = xm/ym
  const DecimalContext exact{200};
  const RoundingMode modes[] = {RoundingMode::HalfUp, RoundingMode::HalfEven, RoundingMode::Down,
                                RoundingMode::Ceiling};
  for (int precision : {5, 20, 40, 60}) {
    for (RoundingMode mode : modes) {
      DecimalContext ctx{precision, mode};
      for (int i = 0; i < 400; ++i) {
        std::uint64_t x = suivant() >> (suivant() % 60), y = (suivant() >> (suivant() % 63)) | 1;
        if (i % 4 == 0) y = std::uint64_t{1} << (suivant() % 40);  // exact quotients
        if (i % 7 == 0) y = 5 * (1 + suivant() % 1000);
        Decimal a = Decimal::parse(std::to_string(x) + "e-" + std::to_string(suivant() % 12));
        Decimal b = Decimal::parse((i % 2 ? "-" : "") + std::to_string(y) + "e-" + std::to_string(suivant() % 6));
        if (a.isZero()) continue;
        Decimal court = Decimal::div(a, b, ctx);
        ASSERT_EQ(court.toString(), Decimal::div(Decimal::mul(a, m, exact), Decimal::mul(b, m, exact), ctx).toString())
            << a.toString() << " / " << b.toString() << " at " << precision;
      }
    }
  }
}

// Runs of terms of every shape (zeros, signs, far exponents, 19, 20 and 40
// digits, sums that cancel): whenever the short sum accepts every term, it is
// the very value the chain of additions gives, in the terms' order and in the
// reverse one (a poste's lignes are summed in id order by the whole
// take-off's computation, in list order by itself); and it accepts the short
// quantities of a take-off.
TEST(SommeCourte, AgreesWithTheChainOfAdditionsOrStandsAside) {
  std::uint64_t graine = 0x9E3779B97F4A7C15ULL;
  auto suivant = [&] {
    graine ^= graine << 13, graine ^= graine >> 7, graine ^= graine << 17;
    return graine;
  };
  const char* formes[] = {"0",
                          "-0",
                          "1.5",
                          "-1.5",
                          "2",
                          "0.001",
                          "-250",
                          "12.50",
                          "9999999999999999999",
                          "-9999999999999999999",
                          "18446744073709551616",
                          "1e-30",
                          "3e25",
                          "0.000000000000000007",
                          "123456789012.345678",
                          "1.333333333333333333333333333333333333333",
                          "-142.8571428571428571428571428571428571429",
                          "0.3333333333333333333333333333333333333333",
                          "12345678901234567890123456789012345678901234",
                          "99999999999999999999999999999999999999.99"};
  int acceptees = 0;
  for (int i = 0; i < 20000; ++i) {
    const int n = 1 + static_cast<int>(suivant() % 12);
    std::vector<Decimal> termes;
    for (int k = 0; k < n; ++k) termes.push_back(Decimal::parse(formes[suivant() % std::size(formes)]));
    if (i % 5 == 0) termes.push_back(-termes.front());  // cancels the first
    SommeCourte courte;
    bool accepte = true;
    Decimal chaine, aRebours;
    for (const Decimal& t : termes) {
      accepte = accepte && courte.ajouter(t);
      chaine += t;
    }
    if (!accepte) continue;
    ++acceptees;
    for (auto t = termes.rbegin(); t != termes.rend(); ++t) aRebours += *t;
    ASSERT_EQ(courte.valeur().toString(), chaine.toString()) << i;
    ASSERT_EQ(courte.valeur(), chaine);
    ASSERT_EQ(courte.valeur().isNegative(), chaine.isNegative()) << i;
    ASSERT_EQ(aRebours.toString(), chaine.toString()) << i;
  }
  EXPECT_GT(acceptees, 2000);
  SommeCourte quantites;
  for (const char* q : {"28", "-1.89", "43.12", "0", "7.25", "-0.5"})
    EXPECT_TRUE(quantites.ajouter(Decimal::parse(q))) << q;
  EXPECT_EQ(quantites.valeur().toString(), "75.98");
}

// The product by halves that WebAssembly uses, against the compiler's own,
// at the edges of each half.
TEST(Produit64, ByHalvesAgreesWithTheFullProduct) {
  const std::uint64_t valeurs[] = {0,
                                   1,
                                   2,
                                   10,
                                   0xFFFFFFFFULL,
                                   0x100000000ULL,
                                   0x123456789ABCDEFULL,
                                   9999999999999999999ULL,
                                   0x8000000000000000ULL,
                                   ~0ULL};
  for (std::uint64_t a : valeurs) {
    for (std::uint64_t b : valeurs) {
      EXPECT_TRUE(produit64ParMoities(a, b) == static_cast<U128>(a) * b) << a << " x " << b;
    }
  }
}

TEST(Decimal, RoundingAndComparison) {
  EXPECT_EQ(D("2.5").roundToPlaces(0).toString(), "3");
  EXPECT_EQ(D("-2.5").roundToPlaces(0).toString(), "-3");
  EXPECT_EQ(D("-0.4").roundToPlaces(0).toString(), "0");
  EXPECT_EQ(D("1234.5678").roundToPlaces(2).toString(), "1234.57");
  EXPECT_EQ(D("1234.5").roundToPlaces(-1).toString(), "1230");
  EXPECT_EQ(D("0.0004").roundToPlaces(2).toString(), "0");
  EXPECT_EQ(D("-1.2").ceil().toString(), "-1");
  EXPECT_EQ(D("-1.2").floor().toString(), "-2");
  EXPECT_EQ(D("-1.9").trunc().toString(), "-1");
  EXPECT_EQ(D("-0.5").ceil().toString(), "0");
  EXPECT_TRUE(D("1.10") == D("1.1"));
  EXPECT_TRUE(D("-2") < D("-1.5"));
  EXPECT_TRUE(D("0.001") > D("0"));
  EXPECT_TRUE(D("12e3") > D("11999.99"));
  EXPECT_TRUE(D("5.000").isInteger());
  EXPECT_FALSE(D("5.01").isInteger());
  EXPECT_EQ(D("-42.9").integerPart(), BigInt(-42));
}

// Every row of the public decimal.js vectors, each at its own precision and
// rounding mode.
TEST(Decimal, PublicVectors) {
  std::ifstream in(OVRELIA_CORPUS_DIR "/decimal/decimaljs_vectors.tsv");
  if (!in) GTEST_SKIP() << "corpus not found";
  std::string line;
  std::getline(in, line);
  int rows = 0, failures = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> c;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) c.push_back(cell);
    c.resize(9);
    ++rows;
    std::string mode = c[4];
    // One block of the extracted file carries the wrong mode label: its
    // results (0.5 -> 0, -0.5 -> -1, 1.25 -> 1.2) are ties towards -infinity.
    if (c[8].rfind("test/modules/toFixed.js:", 0) == 0) {
      int at = std::stoi(c[8].substr(24));
      if (at >= 545 && at <= 568 && mode == "HALF_CEIL") mode = "HALF_FLOOR";
    }
    std::string got = executerVecteurDecimal(c[0], c[1], c[2], c[3], mode);
    if (got != c[5] && ++failures <= 20)
      ADD_FAILURE() << c[8] << ": " << c[0] << " " << c[1] << " " << c[2] << " -> " << got << ", expected " << c[5];
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(rows, 3000);
}

}  // namespace
}  // namespace ovrelia

#include "core/calc_error.hpp"
#include "core/nombres.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

std::string ou(const std::optional<Decimal>& d) { return d ? d->toString() : "<aucun>"; }

std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const CalcError& e) {
    return e.what();
  }
  return "<pas d'erreur>";
}

TEST(NombreSaisi, AcceptsPlainDecimalsOnly) {
  struct Case { std::optional<std::string> in; std::string out; };
  const Case cases[] = {
      {std::nullopt, "<aucun>"}, {"", "<aucun>"},       {"   ", "<aucun>"},   {"12", "12"},
      {"12.", "12"},             {"12.5", "12.5"},      {".5", "0.5"},        {"-3,25", "-3.25"},
      {"-2", "-2"},              {" 7,50 ", "7.5"},     {"-.5", "-0.5"},      {"0012", "12"},
      {"1 000", "Nombre invalide : 1 000"},             {"1.000,5", "Nombre invalide : 1.000,5"},
      {"+3", "Nombre invalide : +3"},                   {"1e3", "Nombre invalide : 1e3"},
      {"1,2,3", "Nombre invalide : 1,2,3"},             {"-", "Nombre invalide : -"},
      {",", "Nombre invalide : ,"},                     {"douze", "Nombre invalide : douze"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      got = ou(nombreSaisi(c.in ? std::optional<std::string_view>(*c.in) : std::nullopt));
    } catch (const CalcError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.out) << (c.in ? *c.in : "<absent>");
  }
}

TEST(DecimalStrict, FailsOnBlankAndNonFinite) {
  EXPECT_EQ(decimalStrict(" 1e3 ").toString(), "1000");
  EXPECT_EQ(message([] { decimalStrict("  "); }), "Valeur décimale vide");
  EXPECT_EQ(message([] { decimalStrict("Infinity"); }), "Valeur décimale invalide : Infinity");
  EXPECT_EQ(message([] { decimalStrict("NaN"); }), "Valeur décimale invalide : NaN");
}

TEST(Arrondis, ToDecimalsAndToStep) {
  EXPECT_EQ(arrondirDecimales(Decimal::parse("2.345"), 2).toString(), "2.35");
  EXPECT_EQ(arrondirDecimales(Decimal::parse("-2.345"), 2).toString(), "-2.35");
  EXPECT_EQ(message([] { arrondirDecimales(Decimal(1), -1); }), "Nombre de décimales invalide : -1");
  EXPECT_EQ(message([] { arrondirDecimales(Decimal(1), "2.5"); }), "Nombre de décimales invalide : 2.5");

  struct Case { const char* valeur; const char* pas; const char* sens; const char* out; };
  const Case cases[] = {
      {"1234.5", "5", "proche", "1235"}, {"1231", "5", "superieur", "1235"}, {"1231", "5", "proche", "1230"},
      {"0.5", "1", "proche", "1"},       {"-0.5", "1", "proche", "-1"},      {"1230", "5", "superieur", "1230"},
      {"12.34", "0.05", "proche", "12.35"}, {"-1231", "5", "superieur", "-1230"},
      {"7", "0", "proche", "Le pas d'arrondi doit être strictement positif"},
      {"7", "-5", "proche", "Le pas d'arrondi doit être strictement positif"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      got = arrondirAuPas(Decimal::parse(c.valeur), {c.pas, c.sens}).toString();
    } catch (const CalcError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.out) << c.valeur << " pas " << c.pas << " " << c.sens;
  }
}

TEST(Pourcentages, PercentAndChange) {
  EXPECT_EQ(ou(pourcentage("18")), "0.18");
  EXPECT_EQ(ou(pourcentage("12,5")), "0.125");
  EXPECT_EQ(ou(pourcentage("")), "<aucun>");
  EXPECT_EQ(ou(ecartPourcent("110", "100")), "10");
  EXPECT_EQ(ou(ecartPourcent("90", "120")), "-25");
  EXPECT_EQ(ou(ecartPourcent("1", "3")), "-66.66666666666666666666666666666666666667");
  EXPECT_EQ(ou(ecartPourcent("5", "0")), "<aucun>");
  EXPECT_EQ(ou(ecartPourcent("", "10")), "<aucun>");
  EXPECT_EQ(ou(ecartPourcent("10", std::nullopt)), "<aucun>");
}

}  // namespace
}  // namespace ovrelia

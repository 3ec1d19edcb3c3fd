/*
 * Tests comparer, which matches two priced snapshots line by line on their id field. It returns a
 * Valeur holding each line's status, its quantity, price and amount gaps, both totals, their
 * difference and a percentage. The photo helper builds snapshots from compact text rows. The
 * resume helper reduces a comparison to one string per line, so each case reads as a table. Output
 * lines follow the second snapshot's order, then the lines found only in the first. Gaps that
 * cannot be computed, such as amounts across two currencies, come back as null.
 */
#include "documents/versions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovrelia {
namespace {

// A snapshot from "id quantite pu montant" entries ("-" for a missing value).
Valeur photo(std::vector<std::vector<const char*>> lignes, const char* devise = "XOF") {
  std::vector<Valeur> v;
  for (const auto& l : lignes) {
    // A dash becomes a null Valeur, which comparer reads as a missing value.
    auto val = [](const char* t) { return std::string(t) == "-" ? Valeur() : Valeur(t); };
    v.push_back(Valeur::objet({{"id", Valeur(l[0])},
                               {"code", Valeur(l[0])},
                               {"designation", Valeur("")},
                               {"unite", Valeur("u")},
                               {"quantite", val(l[1])},
                               {"pu", val(l[2])},
                               {"montant", val(l[3])}}));
  }
  // totalHt is always "0" here, yet the expected totals below are sums of line amounts, so
  // comparer does not take them from this field.
  return Valeur::objet(
      {{"devise", Valeur(devise)}, {"totalHt", Valeur("0")}, {"lignes", Valeur::tableau(std::move(v))}});
}

// "id statut ecartQuantite ecartPu ecartMontant" per line.
std::vector<std::string> resume(const Valeur& c) {
  std::vector<std::string> r;
  // Null gaps print as a dash, matching photo's input convention.
  auto t = [](const Valeur& v) { return v.estNull() ? std::string("-") : std::string(v.texte()); };
  for (const Valeur& l : c["lignes"].elements()) {
    r.push_back(std::string(l["id"].texte()) + " " + std::string(l["statut"].texte()) + " " + t(l["ecartQuantite"]) +
                " " + t(l["ecartPu"]) + " " + t(l["ecartMontant"]));
  }
  return r;
}

using Lignes = std::vector<std::string>;

TEST(Versions, ComparisonMatchesByPosteAndOrdersComparedThenRemoved) {
  Valeur a = photo({{"p1", "10", "1000", "10000"}, {"p2", "5", "200", "1000"}, {"p3", "1", "50", "50"}});
  Valeur b = photo({{"p4", "2", "10", "20"}, {"p1", "10", "1100", "11000"}, {"p3", "1", "50", "50"}});
  // p4 is new, so its gap shows only in its amount. p1's price rose by 100, so its amount rose by
  // 10 x 100 = 1000. p2, absent from b, comes last with a negative amount gap.
  Valeur c = comparer(a, b);
  EXPECT_EQ(resume(c),
            (Lignes{"p4 ajoute - - 20", "p1 modifie 0 100 1000", "p3 identique 0 0 0", "p2 retire - - -1000"}));
  EXPECT_EQ(c["totalA"].texte(), "11050");
  EXPECT_EQ(c["totalB"].texte(), "11070");
  EXPECT_EQ(c["ecart"].texte(), "20");
  // 20 / 11050 is about 0.181 %, which the result gives as 0.2.
  EXPECT_EQ(c["pourcent"].texte(), "0.2");
  EXPECT_TRUE(c["memeDevise"].booleen());
  // Each side's figures, the identity once.
  const Valeur& p1 = c["lignes"].elements()[1];
  EXPECT_EQ(p1["a"].enJson(), R"({"montant":"10000","pu":"1000","quantite":"10"})");
  EXPECT_EQ(p1["b"].enJson(), R"({"montant":"11000","pu":"1100","quantite":"10"})");
  EXPECT_TRUE(c["lignes"].elements()[0]["a"].estNull());
  // Only the gaps, as the screen first shows them: the identical line counted, the totals unchanged.
  Valeur e = comparer(a, b, true);
  EXPECT_EQ(resume(e), (Lignes{"p4 ajoute - - 20", "p1 modifie 0 100 1000", "p2 retire - - -1000"}));
  // identiques is a JSON number, not text, hence enJson rather than texte.
  EXPECT_EQ(e["identiques"].enJson(), "1");
  EXPECT_EQ(e["totalA"].texte(), "11050");
  EXPECT_EQ(e["totalB"].texte(), "11070");
}

TEST(Versions, MissingValuesOnlyCountThroughTheAmount) {
  struct Cas {
    std::vector<const char*> a, b;
    const char* attendu;
  } cas[] = {
      {{"p", "-", "100", "-"}, {"p", "3", "100", "-"}, "p identique - 0 0"},  // quantity typed, still no amount
      {{"p", "2", "-", "-"}, {"p", "2", "100", "200"}, "p modifie 0 - 200"},  // priced since
      {{"p", "2", "100", "200"}, {"p", "2", "100", "200"}, "p identique 0 0 0"},
      {{"p", "2", "100", "200"}, {"p", "2.5", "80", "200"}, "p modifie 0.5 -20 0"},
      {{"p", "x", "100", "y"}, {"p", "2", "100", "200"}, "p modifie - 0 200"},  // unreadable text reads as missing
  };
  // Each case compares one-line snapshots. In the fourth, 2 x 100 and 2.5 x 80 both give 200: the
  // line is modifie with an amount gap of 0 even though quantity and price changed.
  for (const Cas& k : cas) EXPECT_EQ(resume(comparer(photo({k.a}), photo({k.b}))), Lignes{k.attendu}) << k.attendu;
}

TEST(Versions, AZeroReferenceHasNoPercentageAndCurrenciesAreNeverSubtracted) {
  // The reference side is empty, so totalA is 0. ecart is still 10, but no percentage is computed.
  Valeur c = comparer(photo({}), photo({{"p", "1", "10", "10"}}));
  EXPECT_EQ(c["ecart"].texte(), "10");
  EXPECT_TRUE(c["pourcent"].estNull());

  // With different currencies, only the quantity gap is kept. The price gap, amount gap, total gap
  // and percentage are null.
  c = comparer(photo({{"p", "2", "100", "200"}}, "XOF"), photo({{"p", "2", "100", "200"}}, "EUR"));
  EXPECT_FALSE(c["memeDevise"].booleen());
  EXPECT_TRUE(c["ecart"].estNull());
  EXPECT_TRUE(c["pourcent"].estNull());
  EXPECT_EQ(resume(c), Lignes{"p identique 0 - -"});
  // The price going from 100 to 90 still marks the line modifie, even though its price and amount
  // gaps stay null across currencies.
  c = comparer(photo({{"p", "2", "100", "200"}}, "XOF"), photo({{"p", "2", "90", "180"}}, "EUR"));
  EXPECT_EQ(resume(c), Lignes{"p modifie 0 - -"});

  Valeur vide = instantaneVide("XAF");
  // The expected JSON lists keys alphabetically, not in the order photo inserts them.
  EXPECT_EQ(vide.enJson(), R"({"devise":"XAF","lignes":[],"totalHt":"0"})");
}

}  // namespace
}  // namespace ovrelia

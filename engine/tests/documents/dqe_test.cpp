/*
 * Tests the bill-of-quantities computation. decimalesDevise picks how many decimals a currency
 * code is rounded to. calculerDqe walks a tree of lots and postes, rounds each poste amount to
 * those decimals, adds them into lot subtotals and a total before tax, then applies VAT once on
 * that total. Postes with a missing quantity or price are listed instead of counted. A negative or
 * unreadable input throws CalcError with a French message.
 */
#include "documents/dqe.hpp"
#include "core/calc_error.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Builds a leaf element of kind "poste" with no children. A nullopt quantity or unit price makes
// the poste incomplete.
ElementDqe poste(const char* id, std::optional<std::string> q, std::optional<std::string> pu) {
  return {id, "poste", {}, std::move(q), std::move(pu)};
}

TEST(Dqe, CurrencyDecimals) {
  struct Cas {
    const char* devise;
    int decimales;
  };
  // Codes not in the table fall back to 2 decimals, as the ZZZ and empty rows show.
  for (Cas c : {Cas{"XOF", 0},
                {"XAF", 0},
                {"GNF", 0},
                {"EUR", 2},
                {"USD", 2},
                {"MAD", 2},
                {"ZZZ", 2},
                {"", 2},
                {"TND", 3},
                {"JPY", 0}}) {
    EXPECT_EQ(decimalesDevise(c.devise), c.decimales) << c.devise;
  }
}

TEST(Dqe, AmountsAreRoundedPerPosteAndVatOnceOnTheTotal) {
  struct Cas {
    std::vector<ElementDqe> arbre;
    const char* taux;
    int decimales;
    const char* totalHt;
    const char* tva;
    const char* totalTtc;
  };
  // Worked case for the first row: 12.5 x 1000.44 = 12505.5, rounded to 12506 at 0 decimals. VAT
  // is 0.18 x 12506 = 2251.08, rounded to 2251, giving 14757.
  const Cas cas[] = {
      {{poste("a", "12.5", "1000.44")}, "0.18", 0, "12506", "2251", "14757"},       // 12505.5 half up
      {{poste("a", "12.5", "1000.44")}, "0.2", 2, "12505.5", "2501.1", "15006.6"},  // EUR: 12505.50
      {{poste("a", "0.5", "1"), poste("b", "0.5", "1")}, "0", 0, "2", "0", "2"},    // 1 + 1, not round(1)
      {{poste("a", "1", "1001")}, "0.18", 0, "1001", "180", "1181"},                // 180.18 rounded once
      {{poste("a", "0", "5000"), poste("b", std::nullopt, "1")}, "0.18", 0, "0", "0", "0"},
  };
  for (const Cas& c : cas) {
    ResultatDqe r = calculerDqe(c.arbre, c.taux, c.decimales);
    EXPECT_EQ(r.totalHt.toString(), c.totalHt);
    EXPECT_EQ(r.tva.toString(), c.tva);
    EXPECT_EQ(r.totalTtc.toString(), c.totalTtc);
  }
}

TEST(Dqe, LotSubtotalsAndIncompletePostes) {
  ElementDqe sousLot{"L2", "lot", {poste("c", "3", "10"), poste("d", "1", std::nullopt)}, {}, {}};
  ElementDqe lot{"L1", "lot", {poste("a", "2", "0.75"), sousLot}, {}, {}};
  ElementDqe vide{"L3", "lot", {poste("e", std::nullopt, std::nullopt)}, {}, {}};
  // The root list mixes two lots and a bare poste. L1 adds its own poste a (2 x 0.75 = 1.5,
  // rounded to 2) to sub-lot L2's 3 x 10 = 30, giving 32.
  ResultatDqe r = calculerDqe({lot, vide, poste("racine", "1", "4")}, "0.18", 0);
  EXPECT_EQ(r.montants.at("a")->toString(), "2");  // 1.5 half up
  EXPECT_EQ(r.sousTotaux.at("L2").toString(), "30");
  EXPECT_EQ(r.sousTotaux.at("L1").toString(), "32");
  EXPECT_EQ(r.sousTotaux.at("L3").toString(), "0");
  EXPECT_EQ(r.totalHt.toString(), "36");  // the poste at the root counts
  // Incomplete postes are listed in tree order and add nothing to any subtotal. Their montants
  // entry exists but holds no value.
  EXPECT_EQ(r.postesIncomplets, (std::vector<std::string>{"d", "e"}));
  EXPECT_FALSE(r.montants.at("d"));
}

TEST(Dqe, NegativeValuesMakeTheDqeUnavailable) {
  struct Cas {
    std::vector<ElementDqe> arbre;
    const char* taux;
    const char* message;
  };
  const Cas cas[] = {
      {{poste("a", "-0.5", "10")}, "0.18", "La quantité d'un poste ne peut pas être négative"},
      {{poste("a", "1", "10")}, "-0.01", "Le taux de TVA ne peut pas être négatif"},
      {{poste("a", "x", "10")}, "0.18", "Valeur décimale invalide : x"},
  };
  for (const Cas& c : cas) {
    // Each case must throw, so reaching ADD_FAILURE means calculerDqe returned normally.
    try {
      calculerDqe(c.arbre, c.taux, 0);
      ADD_FAILURE() << c.message;
    } catch (const CalcError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace ovrelia

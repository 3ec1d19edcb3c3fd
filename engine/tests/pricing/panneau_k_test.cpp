/*
 * Checks the K coefficient panel and the pricing preview built from parameters. panneauK takes the
 * company coefficients and an affaire's pricing record. It returns per-field values, the computed
 * K with its margin or an error, and a count of fields where the affaire departs from the company.
 * apercuChiffrage takes the parameters and returns a rounded unit-price preview, a rounding
 * example and an overhead rate from the accounting figures.
 */
#include "pricing/panneau_k.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Coefficients in percent. Site costs give the numerator 1.1, and 12 + 0 + 3 + 10 = 25 on the
// selling price gives the denominator 0.75, so K = 1.1 / 0.75 = 1.4666…
Valeur kEntreprise() {
  return Valeur::depuisJson(
      R"({"fraisChantier":"10","fraisGeneraux":"12","fraisAdministratifs":"0","aleas":"3","benefice":"10"})");
}

TEST(PanneauK, DisplayOfTheAffairesKAndItsErrors) {
  struct Cas {
    const char* prix;  // the affaire's pricing record
    const char* k;     // "" when the panel shows an error
    const char* marge;
    const char* erreur;
    bool beneficeNegatif;
    int ecarts;
  };
  // The margin is (K - 1) / K: 0.4667 / 1.4667 gives 31.8. A benefice of -5 brings the sum to 10,
  // K to 1.1 / 0.9 and the margin to 18.2, while 85 brings the sum to 100, which is rejected.
  // ecarts counts the affaire's own differing fields: a blank aleas does not count, and the frozen
  // case still counts its benefice of 85.
  const Cas cas[] = {
      {R"({})", "1.466666666666666666666666666666666666667", "31.8", "", false, 0},
      {R"({"k":{"benefice":"-5"}})", "1.222222222222222222222222222222222222222", "18.2", "", true, 1},
      {R"({"k":{"benefice":"85"}})", "", "",
       "FG + FA + A + B doit rester strictement inférieur à 100 % du prix de vente", false, 1},
      {R"({"k":{"fraisGeneraux":"-1","aleas":""}})", "", "", "fraisGeneraux ne peut pas être négatif", false, 1},
      {R"({"k":{"aleas":"abc"}})", "", "", "Nombre invalide : abc", false, 1},
      // Frozen: the frozen values, whatever the company or the affaire say now.
      {R"({"k":{"benefice":"85"},"gel":{"date":"2026-01-01T00:00:00.000Z","kProjet":{"fraisChantier":"0",
          "fraisGeneraux":"0","fraisAdministratifs":"0","aleas":"0","benefice":"50"}}})",
       "2", "50", "", false, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.prix);
    Valeur p = panneauK(kEntreprise(), Valeur::depuisJson(c.prix));
    const Valeur& calcul = p["calcul"];
    if (*c.k) {
      EXPECT_EQ(calcul["k"].texte(), c.k);
      EXPECT_EQ(calcul["marge"].texte(), c.marge);
      EXPECT_EQ(calcul["beneficeNegatif"].booleen(), c.beneficeNegatif);
    } else {
      EXPECT_EQ(calcul["erreur"].texte(), c.erreur);
    }
    EXPECT_EQ(std::stoi(std::string(p["ecarts"].texte())), c.ecarts);
  }
}

TEST(PanneauK, EachFieldItsOwnValueTheCompanysAndTheOneInForce) {
  // aleas 5 replaces the company's 3, so the sum on the selling price is 12 + 0 + 5 + 10 = 27.
  // That gives the denominator 1 - 0.27 = 0.73 and the numerator 1 + 0.10 = 1.1.
  Valeur p = panneauK(kEntreprise(), Valeur::depuisJson(R"({"k":{"aleas":"5","benefice":""}})"));
  const Valeur& aleas = p["champs"].elements()[3];
  EXPECT_EQ(aleas["champ"].texte(), "aleas");
  EXPECT_EQ(aleas["propre"].texte(), "5");
  EXPECT_EQ(aleas["entreprise"].texte(), "3");
  EXPECT_EQ(aleas["effectif"].texte(), "5");
  const Valeur& benefice = p["champs"].elements()[4];  // empty text follows the company
  EXPECT_TRUE(benefice["propre"].estNull());
  EXPECT_EQ(benefice["effectif"].texte(), "10");
  EXPECT_EQ(p["calcul"]["numerateur"].texte(), "1.1");
  EXPECT_EQ(p["calcul"]["denominateur"].texte(), "0.73");
  EXPECT_EQ(p["calcul"]["s"].texte(), "27");
}

TEST(ApercuChiffrage, PreviewRoundingExampleAndAccountingRate) {
  struct Cas {
    const char* parametres;
    const char* pu;  // "" when no preview
    const char* arrondi;
    const char* taux;  // "" when no rate
  };
  const char* k =
      R"("k":{"fraisChantier":"10","fraisGeneraux":"12","fraisAdministratifs":"0","aleas":"3","benefice":"10"})";
  auto avec = [&](const char* reste) { return std::string("{") + k + "," + reste + "}"; };
  const std::string textes[] = {
      avec(
          R"("arrondi":{"pas":"1","sens":"proche"},"comptabilite":{"fraisGenerauxAnnuels":"120000","caPrevu":"1000000"})"),
      avec(R"("arrondi":{"pas":"10","sens":"proche"},"comptabilite":{"fraisGenerauxAnnuels":"120000","caPrevu":"0"})"),
      avec(
          R"("arrondi":{"pas":"10","sens":"superieur"},"comptabilite":{"fraisGenerauxAnnuels":"","caPrevu":"1000000"})"),
      avec(R"("arrondi":{"pas":"0","sens":"proche"},"comptabilite":{"fraisGenerauxAnnuels":"1","caPrevu":"3"})"),
  };
  // A step of 1 to the nearest gives 146667, and a step of 10 gives 146670 in either direction.
  // The example reads 213561 to the nearest unit, 213560 to the nearest 10 and 213570 rounded up.
  // The rate is overheads over planned turnover: 120000 / 1000000 gives 12 and 1 / 3 gives 33.33.
  // It is absent when either figure is blank or the turnover is 0.
  const Cas cas[] = {
      {textes[0].c_str(), "146667", "213561", "12"},
      {textes[1].c_str(), "146670", "213560", ""},
      {textes[2].c_str(), "146670", "213570", ""},
      {textes[3].c_str(), "", "", "33.33"},  // a step of 0 cannot round: no preview, no example
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.parametres);
    Valeur a = apercuChiffrage(Valeur::depuisJson(c.parametres));
    if (*c.pu) EXPECT_EQ(a["apercu"]["pu"].texte(), c.pu);
    else EXPECT_TRUE(a["apercu"].estNull());
    if (*c.arrondi) EXPECT_EQ(a["exemple"]["arrondi"].texte(), c.arrondi);
    else EXPECT_TRUE(a["exemple"].estNull());
    if (*c.taux) EXPECT_EQ(a["tauxFraisGeneraux"].texte(), c.taux);
    else EXPECT_TRUE(a["tauxFraisGeneraux"].estNull());
  }
}

}  // namespace
}  // namespace ovrelia

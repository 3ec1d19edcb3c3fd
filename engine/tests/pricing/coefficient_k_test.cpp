/*
 * Checks the K coefficient and the selling-price rules: percentages become fractions, fractions
 * become a numerator, a denominator and K, and prixVente applies K and step rounding to a dry
 * cost. Later tests follow where a poste's profit comes from (its own, a lot up the tree, the
 * affaire, the company). They cover how calculPoste joins a linked dry cost to that K, and how a
 * frozen affaire keeps its stored values until freed. They also check how price totals and
 * site-means amounts add up. Invalid input raises CalcError carrying a user-facing message.
 */
#include "pricing/coefficient_k.hpp"
#include "core/calc_error.hpp"
#include "pricing/tarification.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// The order is fraisChantier, fraisGeneraux, fraisAdministratifs, aleas, benefice, as the messages
// of the invalid cases below confirm.
PourcentsK pk(const char* fc, const char* fg, const char* fa, const char* a, const char* b) {
  return {{fc, fg, fa, a, b}};
}

TEST(CoefficientK, CompanyDefaults) {
  // The numerator is 1 + 10% = 1.1 and the denominator 1 - (12 + 0 + 3 + 10)% = 0.75, so K = 1.1 /
  // 0.75 = 1.46667 and the margin is 1 - 0.75 / 1.1 = 0.318.
  TermesK t = termesK(fractionsK(pk("10", "12", "0", "3", "10")));
  EXPECT_EQ(t.numerateur.toString(), "1.1");
  EXPECT_EQ(t.denominateur.toString(), "0.75");
  EXPECT_EQ(arrondirDecimales(t.k, 4).toString(), "1.4667");
  EXPECT_EQ(arrondirDecimales(t.marge * Decimal(100), 1).toString(), "31.8");
  ResultatPrix p = prixVente(Decimal(100000), t, ReglageArrondi{});
  // puExact keeps the unrounded price; pu is that price rounded by the default setting, here to a
  // whole number.
  EXPECT_EQ(p.puExact.toString(), "146666.6666666666666666666666666666666667");
  EXPECT_EQ(p.pu.toString(), "146667");
}

TEST(CoefficientK, InvalidCombinations) {
  struct Cas {
    PourcentsK p;
    const char* message;  // nullptr: valid
  };
  // Only FG + FA + A + B is bounded: 12 + 0 + 3 + 85 reaches exactly 100 and fails, while 84.99
  // gives 99.99. With two negative fields, the earlier one, fraisAdministratifs, is reported.
  const Cas cas[] = {
      {pk("10", "12", "0", "3", "85"), "FG + FA + A + B doit rester strictement inférieur à 100 % du prix de vente"},
      {pk("10", "12", "0", "3", "84.99"), nullptr},  // 99.99 %: a very large but valid K
      {pk("-1", "12", "0", "3", "10"), "fraisChantier ne peut pas être négatif"},
      {pk("10", "12", "-2", "-3", "10"), "fraisAdministratifs ne peut pas être négatif"},
      {pk("10", "12", "", "3", "-5"), nullptr},  // a negative profit is allowed, FA empty is 0
      {pk("10", "douze", "0", "3", "10"), "Nombre invalide : douze"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message ? c.message : "valide");
    if (c.message) {
      try {
        termesK(fractionsK(c.p));
        ADD_FAILURE() << "accepted";
      } catch (const CalcError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    } else {
      EXPECT_NO_THROW(termesK(fractionsK(c.p)));
    }
  }
  // The negative profit gives a denominator of 1 - (12 + 0 + 3 - 5)% = 0.9, so 900 x 1.1 / 0.9 =
  // 1100.
  TermesK t = termesK(fractionsK(pk("10", "12", "0", "3", "-5")));
  EXPECT_EQ(t.denominateur.toString(), "0.9");
  EXPECT_EQ(prixVente(Decimal(900), t, ReglageArrondi{}).pu.toString(), "1100");
  // 99.99% leaves a denominator of 0.0001, so K = 1.1 / 0.0001 = 11000.
  EXPECT_EQ(valeurK(fractionsK(pk("10", "12", "0", "3", "84.99"))).toString(), "11000");
}

TEST(CoefficientK, StepRoundingOfTheSellingPrice) {
  struct Cas {
    const char* valeur;
    const char* pas;
    const char* sens;
    const char* attendu;
  };
  // "proche" rounds to the nearest step with halves going up (150 to 200, 0.5 to 1); "superieur"
  // rounds up but leaves an exact multiple such as 213570 unchanged.
  const Cas cas[] = {
      {"213564", "10", "proche", "213560"},    {"213561", "10", "superieur", "213570"},
      {"213570", "10", "superieur", "213570"}, {"150", "100", "proche", "200"},
      {"1234.5", "5", "proche", "1235"},       {"1231", "5", "superieur", "1235"},
      {"213561.3", "1", "proche", "213561"},   {"0.5", "1", "proche", "1"},
  };
  // With every percentage at zero K is 1, so only the rounding acts.
  TermesK unite = termesK(fractionsK(pk("0", "0", "0", "0", "0")));
  for (const Cas& c : cas) {
    EXPECT_EQ(prixVente(Decimal::parse(c.valeur), unite, {c.pas, c.sens}).pu.toString(), c.attendu)
        << c.valeur << " " << c.pas;
  }
  EXPECT_THROW(prixVente(Decimal(1), unite, {"0", "proche"}), CalcError);
}

TEST(CoefficientK, TargetK) {
  // Solves for the profit giving K = 1.36: the denominator must be 1.1 / 1.36 = 0.80882, and 1 -
  // 0.80882 - 0.15 leaves 0.041176, i.e. 4.1176%.
  Decimal b = beneficePourK(Decimal::parse("1.36"), fractionsK(pk("10", "12", "0", "3", "10")));
  EXPECT_EQ(arrondirDecimales(b * Decimal(100), 4).toString(), "4.1176");
  EXPECT_THROW(beneficePourK(Decimal(0), fractionsK(pk("10", "12", "0", "3", "10"))), CalcError);
}

// Lot L1 (profit 8) > lot L2 > postes P1 (own profit 2) and P2; poste P3 at the root.
struct Arbre {
  Valeur metre;
  Valeur prix;
  // P3 sits at the root with no lot above it, so its profit comes from the affaire or the company.
  Arbre() {
    metre = test::lot(metreVide(), "L1", std::string(kRacine));
    metre = test::lot(metre, "L2", "L1");
    metre = test::poste(metre, "P1", "L2", "u", "1");
    metre = test::poste(metre, "P2", "L2", "u", "1");
    metre = test::poste(metre, "P3", std::string(kRacine), "u", "1");
    prix = fixerBeneficeLot(prixParDefaut(), "L1", "8");
    prix = modifierTarification(prix, "P1", Valeur::objet({{"benefice", Valeur("2")}}));
  }
};

TEST(CoefficientK, WhereEachPosteTakesItsProfitFrom) {
  Arbre a;
  Valeur kEntreprise = parametresParDefaut()["k"];
  KEffectif p1 = kEffectif(a.prix, a.metre, "P1", kEntreprise);
  EXPECT_EQ(p1.origineBenefice, "poste");
  EXPECT_EQ(p1.pourcents.valeurs[kBenefice], "2");
  // Neither P2 nor L2 sets a profit, so the first lot up the tree that has one, L1, supplies 8.
  KEffectif p2 = kEffectif(a.prix, a.metre, "P2", kEntreprise);
  EXPECT_EQ(p2.origineBenefice, "lot");
  EXPECT_EQ(p2.lotSource, "L1");
  EXPECT_EQ(p2.pourcents.valeurs[kBenefice], "8");
  EXPECT_EQ(kEffectif(a.prix, a.metre, "P3", kEntreprise).origineBenefice, "entreprise");
  EXPECT_EQ(kEffectif(a.prix, a.metre, "L2", kEntreprise).lotSource, "L1");  // a lot walks up from itself

  // Clearing L1's profit with an empty value and setting the affaire's K profit to 6 makes the
  // projet level win for P2.
  Valeur projet = fixerK(fixerBeneficeLot(a.prix, "L1", ""), "benefice", "6");
  KEffectif p2b = kEffectif(projet, a.metre, "P2", kEntreprise);
  EXPECT_EQ(p2b.origineBenefice, "projet");
  EXPECT_EQ(p2b.pourcents.valeurs[kBenefice], "6");
  // Index 0 is fraisChantier, still the company's 10, since the affaire overrides only benefice.
  EXPECT_EQ(p2b.pourcents.valeurs[0], "10");  // other fields follow the company
  // An unknown K field is ignored and an equal document comes back.
  EXPECT_TRUE(fixerK(a.prix, "inconnu", "3").memeValeur(a.prix));
  // nullopt removes the field rather than storing an empty value.
  EXPECT_FALSE(fixerK(projet, "benefice", std::nullopt)["k"].contient("benefice"));
}

TEST(CoefficientK, PosteComputationFromTheDryCost) {
  Arbre a;
  Valeur ressources = test::etatAvecBibliotheque();
  Valeur parametres = parametresParDefaut();
  PrixProjet prix(ressources, "aff", a.prix, parametres);
  CalculDebourse debourse(prix);
  Valeur p =
      modifierTarification(a.prix, "P2", Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("77")}}));
  p = modifierTarification(p, "P3", Valeur::objet({{"source", Valeur("sous_traitance")}, {"debourse", Valeur("0")}}));
  // P2 takes profit 8 from L1, so its denominator is 1 - (12 + 0 + 3 + 8)% = 0.77.
  CalculPoste c2 = calculPoste(p, "P2", a.metre, parametres["k"], debourse, {});
  EXPECT_EQ(c2.prix->pu.toString(), "110");  // 77 x 1.1 / 0.77
  CalculPoste c3 = calculPoste(p, "P3", a.metre, parametres["k"], debourse, {});
  EXPECT_EQ(c3.prix->pu.toString(), "0");  // a dry cost of 0 still has a price
  CalculPoste c1 = calculPoste(p, "P1", a.metre, parametres["k"], debourse, {});
  EXPECT_FALSE(c1.debourse);  // no ouvrage linked
  EXPECT_FALSE(c1.prix);
  EXPECT_FALSE(c1.kImpossible);
  // An unusable K or step is detected even without a dry cost.
  Valeur impossible = fixerK(p, "aleas", "90");
  // aleas 90 with P1's own profit of 2 gives 12 + 0 + 90 + 2 = 104%, past the limit, so P1 is
  // flagged although it has no dry cost.
  EXPECT_TRUE(calculPoste(impossible, "P1", a.metre, parametres["k"], debourse, {}).kImpossible);
  EXPECT_TRUE(calculPoste(p, "P1", a.metre, parametres["k"], debourse, {"0", "proche"}).kImpossible);
  // P2's own -5 replaces L1's 8, giving 1 - (12 + 0 + 3 - 5)% = 0.9 and the negative-profit flag.
  Valeur negatif = modifierTarification(p, "P2", Valeur::objet({{"benefice", Valeur("-5")}}));
  CalculPoste cn = calculPoste(negatif, "P2", a.metre, parametres["k"], debourse, {});
  EXPECT_TRUE(cn.beneficeNegatif);
  EXPECT_EQ(cn.prix->denominateur.toString(), "0.9");
}

TEST(CoefficientK, FrozenPricesIgnoreLaterChanges) {
  Arbre a;
  Valeur ressources = test::etatAvecBibliotheque();
  test::ressource(ressources, "r", "sous_traitance", "u", "100");
  Valeur parametres = parametresParDefaut();
  Valeur p =
      modifierTarification(a.prix, "P2", Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("77")}}));
  p = fixerTva(p, "20");
  PrixProjet prix(ressources, "aff", p, parametres);
  CalculDebourse debourse(prix);
  // Under "gel", freezing stores the VAT and the library's description, plus for each poste its
  // dry cost, its resolved K with origin, and its count of failed lines.
  Valeur gele =
      figerPrix(p, a.metre, parametres, debourse, "2026-06-01T00:00:00.000Z", &ressources["bibliotheques"]["bib"]);
  EXPECT_EQ(texteDe(gele["gel"], "tva"), "20");
  EXPECT_EQ(gele["gel"]["bibliotheque"].enJson(), R"({"nom":"Principale","periode":"","type":"entreprise","zone":""})");
  EXPECT_EQ(
      gele["gel"]["postes"]["P2"].enJson(),
      R"({"debourse":"77","k":{"lotSource":"L1","origineBenefice":"lot","pourcents":{"aleas":"3","benefice":"8","fraisAdministratifs":"0","fraisChantier":"10","fraisGeneraux":"12"}},"lignesEnErreur":0})");

  // Later changes of the dry cost, the company K and the rounding do not reach a frozen affaire.
  Valeur change = modifierTarification(gele, "P2", Valeur::objet({{"debourse", Valeur("1000")}}));
  Valeur kEntreprise = parametres["k"].avec("benefice", Valeur("30"));
  // A dry cost of 1000, a company profit of 30 and a step of 100 up would each change the price,
  // yet the frozen 77 and K still give 110.
  CalculPoste c = calculPoste(change, "P2", a.metre, kEntreprise, debourse, {"100", "superieur"});
  EXPECT_EQ(c.prix->pu.toString(), "110");
  // The frozen VAT of 20 wins over the affaire's new 5 and over the fallback of 18.
  EXPECT_EQ(tvaEnVigueur(fixerTva(gele, "5"), "18"), "20");
  CalculPoste absent = calculPoste(gele, "inconnu", a.metre, kEntreprise, debourse, {});
  EXPECT_EQ(absent.k->origineBenefice, "projet");
  EXPECT_FALSE(absent.prix);
  // Freed, the live values apply again.
  CalculPoste libre = calculPoste(libererPrix(change), "P2", a.metre, parametres["k"], debourse, {});
  EXPECT_EQ(libre.prix->pu.toString(), "1429");  // 1000 x 1.1 / 0.77
  // The affaire's own 20, set before freezing, remains after freeing; the fallback of 18 applies
  // only when the affaire sets none.
  EXPECT_EQ(tvaEnVigueur(libererPrix(gele), "18"), "20");
  EXPECT_EQ(tvaEnVigueur(prixParDefaut(), "18"), "18");
}

TEST(CoefficientK, PricingTotals) {
  CalculPoste avec;
  avec.debourse = Decimal(100);
  avec.prix = std::make_shared<const ResultatPrix>(
      prixVente(Decimal(100), termesK(fractionsK(pk("10", "12", "0", "3", "10"))), {}));
  CalculPoste enErreur = avec;
  enErreur.lignesEnErreur = 1;
  CalculPoste sans;
  // The entry with no quantity counts among the postes but adds nothing to either sum.
  TotauxPrix t =
      totauxPrix({{Decimal(2), &avec}, {Decimal::parse("0.5"), &enErreur}, {std::nullopt, &avec}, {Decimal(3), &sans}});
  EXPECT_EQ(t.postes, 4);
  EXPECT_EQ(t.chiffres, 2);  // a poste with failed lines has a price but is not counted as priced
  // 2 x 100 + 0.5 x 100 = 250; the poste with a failed line still adds its amounts.
  EXPECT_EQ(t.debourse.toString(), "250");
  EXPECT_EQ(t.vente.toString(), "367.5");  // 2 x 147 + 0.5 x 147: rounded unit prices
}

TEST(MoyensDeChantier, LinesTotalAndRate) {
  Valeur lignes = Valeur::depuisJson(
      R"([{"categorie":"encadrement","mode":"mois","montant":"1500000","duree":"8","nombre":""},)"
      R"({"categorie":"installation","mode":"forfait","montant":"500000","duree":"99","nombre":"2"},)"
      R"({"categorie":"gardiennage","mode":"mois","montant":"","duree":"8","nombre":""},)"
      R"({"categorie":"autre","mode":"jour","montant":"10","duree":"-1","nombre":""}])");
  // "mois" multiplies the amount by the duration, 1500000 x 8; "forfait" multiplies it by nombre,
  // 500000 x 2, leaving the duration of 99 aside.
  EXPECT_EQ(montantMoyen(lignes.elements()[0]).toString(), "12000000");
  EXPECT_EQ(montantMoyen(lignes.elements()[1]).toString(), "1000000");
  // The empty amount and the negative duration put two lines in error and out of the total;
  // 13000000 / 200000000 gives 6.5%.
  TotalMoyens t = totalMoyens(lignes, Decimal(200000000));
  EXPECT_EQ(t.total.toString(), "13000000");
  EXPECT_EQ(t.lignesEnErreur, 2);
  EXPECT_EQ(t.pourcent->toString(), "6.5");
  // With no base amount there is no percentage.
  EXPECT_FALSE(totalMoyens(lignes, std::nullopt).pourcent);
  try {
    montantMoyen(lignes.elements()[3]);
    ADD_FAILURE();
  } catch (const CalcError& e) {
    EXPECT_STREQ(e.what(), "Valeur négative : -1");
  }
}

}  // namespace
}  // namespace ovrelia

/*
 * Checks the diagnostics raised on a costed affaire: labour share, margins, quantities and units,
 * and missing dry costs, plus how they feed the readiness summary. Each case builds a one-poste
 * affaire through Cas, recomputes a Chiffrage from its current members and reads the codes from
 * diagnostiquer. Readiness tests pass the same Chiffrage to etatPreparation with a fixed now.
 * alertesParSection then combines the diagnostics with that Preparation to count alerts per
 * section.
 */
#include "pricing/diagnostics.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/ouvrages.hpp"
#include "pricing/tarification.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// One poste "P" priced by its own composition: labour and material for the given amounts.
struct Cas {
  Valeur metre;
  Valeur prix = prixParDefaut();
  Valeur ressources = test::etatAvecBibliotheque();
  Valeur parametres = parametresParDefaut();

  // Member initialisers have already run, so ressources holds library bib before both resources
  // are priced in it. Each composition line has quantity 1 and no loss, so P's dry cost is labour
  // plus material. The labour share is therefore mainOeuvre / (mainOeuvre + materiau): 8000 and
  // 2000 give 80 %.
  Cas(const char* mainOeuvre, const char* materiau) {
    test::ressource(ressources, "mo", "main_oeuvre", "h", mainOeuvre);
    test::ressource(ressources, "mat", "materiau", "u", materiau);
    metre = test::poste(metreVide(), "P", std::string(kRacine), "u", "1");
    prix = modifierTarification(prix, "P",
                                Valeur::depuisJson(R"({"composition":[)"
                                                   R"({"id":"a","ressourceId":"mo","quantite":"1","perte":""},)"
                                                   R"({"id":"b","ressourceId":"mat","quantite":"1","perte":""}]})"));
  }
  // Recomputes from the members on every call, so a test may change metre, prix or parametres
  // after construction. Each diagnostic becomes its code, followed by a space and its value when
  // it has one.
  std::vector<std::string> codes() {
    Chiffrage c;
    c.actualiser(test::entrees(metre, prix, ressources, parametres));
    std::vector<std::string> out;
    for (const Diagnostic& d : diagnostiquer(c).liste) out.push_back(d.code + (d.valeur ? " " + *d.valeur : ""));
    return out;
  }
};

using Codes = std::vector<std::string>;

TEST(Diagnostics, LabourShareAgainstTheThreshold) {
  EXPECT_EQ(Cas("8000", "2000").codes(), Codes{});  // 80 % exactly is not above 80
  // 8004 of 10000 is 80.04 %, above the threshold, yet it is shown rounded to one decimal as 80.
  EXPECT_EQ(Cas("8004", "1996").codes(), Codes{"main_oeuvre_elevee 80"});
  // 8526 of 10000 is 85.26 %, shown as 85.3.
  EXPECT_EQ(Cas("8526", "1474").codes(), Codes{"main_oeuvre_elevee 85.3"});
  Cas sansSeuil("9000", "1000");
  // An unreadable partMainOeuvreMax leaves no threshold, so even 90 % raises nothing.
  sansSeuil.parametres =
      sansSeuil.parametres.avec("diagnostics", Valeur::depuisJson(R"({"margeMin":"5","partMainOeuvreMax":"abc"})"));
  EXPECT_EQ(sansSeuil.codes(), Codes{});
  // Social charges count in the share: 6000 x 1.5 = 9000 of 11000.
  Cas charges("6000", "2000");
  charges.parametres = charges.parametres.avec("chargesSociales", Valeur("50"));
  EXPECT_EQ(charges.codes(), Codes{"main_oeuvre_elevee 81.8"});
}

TEST(Diagnostics, MarginsQuantitiesAndUnits) {
  Cas negatif("1000", "9000");
  negatif.prix = modifierTarification(negatif.prix, "P", Valeur::objet({{"benefice", Valeur("-2")}}));
  EXPECT_EQ(negatif.codes(), Codes{"marge_negative -2"});  // never also marge_faible
  Cas faible("1000", "9000");
  // 4.96 stays below the low-margin threshold although its shown value rounds to 5.
  faible.prix = fixerK(faible.prix, "benefice", "4.96");
  EXPECT_EQ(faible.codes(), Codes{"marge_faible 5"});
  Cas illisible("1000", "9000");
  // An unreadable benefice raises no margin code at all.
  illisible.prix = fixerK(illisible.prix, "benefice", "x");
  EXPECT_EQ(illisible.codes(), Codes{});

  Cas metre("1000", "9000");
  // A zero entered quantity, plus a line with three dimensions on a m² poste, raises both codes.
  metre.metre =
      modifierChamps(metre.metre, Valeur::depuisJson(R"([{"id":"P","champs":{"unite":"m²","quantiteSaisie":"0"}}])"));
  metre.metre =
      test::ligne(metre.metre, "l1", "P", Valeur::depuisJson(R"({"longueur":"0","largeur":"2","hauteur":"2.5"})"));
  EXPECT_EQ(metre.codes(), (Codes{"quantite_nulle", "dimension_inutile"}));
  // Giving the line its own formula clears the dimension code, and only the zero quantity remains.
  metre.metre = modifierChamps(metre.metre, Valeur::depuisJson(R"([{"id":"l1","champs":{"formule":"0"}}])"));
  EXPECT_EQ(metre.codes(), Codes{"quantite_nulle"});

  // A negative quantity is its own slip, and the poste does not count as measured.
  Cas negative("1000", "9000");
  negative.metre =
      modifierChamps(negative.metre, Valeur::depuisJson(R"([{"id":"P","champs":{"quantiteSaisie":"-3"}}])"));
  EXPECT_EQ(negative.codes(), Codes{"quantite_negative"});
  // The same inputs go through etatPreparation: the negative poste is not counted as measured,
  // keeps the take-off section from being ready, and is its single alert.
  Chiffrage ch;
  ch.actualiser(test::entrees(negative.metre, negative.prix, negative.ressources, negative.parametres));
  Preparation p = etatPreparation(ch, test::kMaintenant);
  EXPECT_EQ(p.mesures, 0);
  EXPECT_FALSE(p.metre);
  EXPECT_EQ(alertesParSection(diagnostiquer(ch), p).metre, 1);

  Cas sansPrix("1000", "9000");
  // A direct dry cost of 0 counts as no price.
  sansPrix.prix = modifierTarification(sansPrix.prix, "P",
                                       Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("0")}}));
  EXPECT_EQ(sansPrix.codes(), Codes{"sans_prix"});
}

TEST(Diagnostics, FrozenPricesSwitchOffOnlyTheLabourCheck) {
  Cas c("9000", "1000");
  // With 90 % labour and a benefice of 1 set on the poste, both codes are raised before freezing.
  c.prix = modifierTarification(c.prix, "P", Valeur::objet({{"benefice", Valeur("1")}}));
  EXPECT_EQ(c.codes(), (Codes{"main_oeuvre_elevee 90", "marge_faible 1"}));
  // figerPrix needs a dry-cost calculator built over the affaire's project prices. Its result
  // replaces the pricing record, after which only the labour code disappears.
  PrixProjet prix(c.ressources, "aff", c.prix, c.parametres);
  CalculDebourse debourse(prix);
  c.prix = figerPrix(c.prix, c.metre, c.parametres, debourse, test::kMaintenant, nullptr);
  EXPECT_EQ(c.codes(), Codes{"marge_faible 1"});
}

TEST(Diagnostics, ReadinessOfTheAffaire) {
  Cas c("1000", "9000");
  c.metre = test::lot(c.metre, "INST", std::string(kRacine), Valeur::objet({{"installation", Valeur(true)}}));
  c.metre = test::lot(c.metre, "SOUS", "INST");
  // Q has quantity 0, R has none but gets a direct dry cost of 5, and P keeps its composition.
  c.metre = test::poste(c.metre, "Q", std::string(kRacine), "u", "0");
  c.metre = test::poste(c.metre, "R", std::string(kRacine), "u");
  c.prix = modifierTarification(c.prix, "R", Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("5")}}));
  Chiffrage ch;
  ch.actualiser(test::entrees(c.metre, c.prix, c.ressources, c.parametres));
  // P, Q and R make three postes: P and Q carry a quantity, and P and R a dry cost. INST is an
  // installation lot holding only SOUS, so it counts as empty.
  Preparation p = etatPreparation(ch, test::kMaintenant);
  EXPECT_EQ(p.postes, 3);
  EXPECT_EQ(p.mesures, 2);  // a zero quantity is a quantity
  EXPECT_EQ(p.chiffres, 2);
  EXPECT_TRUE(p.installationVide);  // only a sub-lot below it
  EXPECT_FALSE(p.metre);
  EXPECT_FALSE(p.offre);
  EXPECT_TRUE(p.coefficients);

  AlertesSections a = alertesParSection(diagnostiquer(ch), p);
  EXPECT_EQ(a.metre, 2);  // Q (zero) and R (none)
  EXPECT_EQ(a.prix, 1);   // Q has no dry cost
}

TEST(Diagnostics, OldLibraryPricesUnlessTheProjectOverridesThem) {
  Cas c("1000", "9000");
  // Prices stamped 181 days before "now"; the project overrides the labour price.
  Valeur r = fixerPrix(c.ressources, "bib", "mo", "999", "2025-12-02T10:00:00.000Z");
  r = fixerPrix(r, "bib", "mat", "999", "2025-12-02T10:00:00.000Z");
  c.ressources = fixerSurcharge(r, "aff", "mo", "1000");
  Chiffrage ch;
  ch.actualiser(test::entrees(c.metre, c.prix, c.ressources, c.parametres));
  // One day earlier the stamp is exactly 180 days old, which is not counted.
  EXPECT_EQ(etatPreparation(ch, "2026-06-01T10:00:00.000Z").prixAnciens, 1);
  EXPECT_EQ(etatPreparation(ch, "2026-05-31T10:00:00.000Z").prixAnciens, 0);  // 180 days is not more than 180
  // An unreadable date is not counted as old.
  EXPECT_EQ(compterPrixAnciens({"pas une date"}, "2026-06-01"), 0);
}

}  // namespace
}  // namespace ovrelia

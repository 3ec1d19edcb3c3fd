/*
 * Tests the execution budget. budgetParLot turns a refreshed Chiffrage into amounts per root lot,
 * split by cost nature, and built from the frozen prices under gel. lignesBudget pairs those
 * amounts with recorded real costs, one line per lot and nature. indicateurs then derives totals,
 * projected cost and margins. ajouterCout and supprimerCout edit the real-cost list, refusing bad
 * fields with a DonneeInvalide code. The Affaire fixture assembles resources, a metre tree and
 * prices, and its budget() must run actualiser before reading.
 */
#include "execution/budget.hpp"
#include "pricing/chiffrage.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

using namespace test;

// One composition line of an ouvrage: resource id, quantity, and an empty loss field.
Valeur ligneComposition(const char* ressource, const char* quantite) {
  return Valeur::objet({{"ressourceId", Valeur(ressource)}, {"quantite", Valeur(quantite)}, {"perte", Valeur("")}});
}

// The frozen figures of a poste: its dry cost and the site-overhead percentage under
// k.pourcents.fraisChantier. As P2 to P4 show, an empty percentage adds no overhead.
Valeur fige(const char* debourse, const char* fraisChantier) {
  return Valeur::objet(
      {{"debourse", Valeur(debourse)},
       {"k", Valeur::objet({{"pourcents", Valeur::objet({{"fraisChantier", Valeur(fraisChantier)}})}})}});
}

// Lot L1 holds a sub-lot L1a with P1, an ouvrage of 60 % materials and 40 %
// labour (frozen dry cost 1000 x 10, site overheads 10 %), and P2,
// subcontracted (500 x 4). Lot L2 holds P4, split in three equal natures
// (1000 x 1). P3 sits at the root, priced directly (300 x 2).
struct Affaire {
  // These defaults come from the shared pricing fixtures. The constructor then layers the affaire
  // on top of them.
  Valeur ressources = etatAvecBibliotheque();
  Valeur metre = metreVide();
  Valeur prix = prixParDefaut();
  Chiffrage chiffrage;

  Affaire() {
    // Resource prices set the proportions the frozen cost is split by. P1 is 600 and 400 for one
    // unit each, a 60/40 split. P4 is 100, 100 and 0.25 x 400 = 100, equal thirds.
    ressource(ressources, "mat", "materiau", "kg", "600");
    ressource(ressources, "mo", "main_oeuvre", "h", "400");
    ressource(ressources, "mtl", "materiel", "j", "100");
    ressource(ressources, "sable", "materiau", "m3", "100");
    // lot and poste return an updated metre, so each call's result is reassigned.
    metre = lot(metre, "L1", "racine");
    metre = lot(metre, "L1a", "L1");
    metre = poste(metre, "P1", "L1a", "m3", "10");
    metre = poste(metre, "P2", "L1", "m2", "4");
    metre = lot(metre, "L2", "racine");
    metre = poste(metre, "P4", "L2", "u", "1");
    metre = poste(metre, "P3", "racine", "u", "2");
    Valeur postes = Valeur::objet(
        {{"P1", Valeur::objet(
                    {{"source", Valeur("ouvrage")},
                     {"composition", Valeur::tableau({ligneComposition("mat", "1"), ligneComposition("mo", "1")})}})},
         {"P2", Valeur::objet({{"source", Valeur("sous_traitance")}, {"debourse", Valeur("500")}})},
         {"P3", Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("300")}})},
         {"P4",
          Valeur::objet({{"source", Valeur("ouvrage")},
                         {"composition", Valeur::tableau({ligneComposition("mtl", "1"), ligneComposition("sable", "1"),
                                                          ligneComposition("mo", "0.25")})}})}});
    // The frozen debourse is per unit: P1's 1000 times 10 m3 gives the 10 000 split in the first
    // test. avec returns a new Valeur, so the result replaces prix.
    prix = prix.avec("postes", postes)
               .avec("gel", Valeur::objet({{"postes", Valeur::objet({{"P1", fige("1000", "10")},
                                                                     {"P2", fige("500", "")},
                                                                     {"P3", fige("300", "")},
                                                                     {"P4", fige("1000", "")}})}}));
  }
  BudgetParLot budget() {
    // Refreshing on every call matters because tests change prix between calls, as when gel is
    // removed.
    chiffrage.actualiser(entrees(metre, prix, ressources));
    return budgetParLot(chiffrage);
  }
};

// Each lot maps to an array indexed by rangCategorie. An unknown lot and an empty slot both read
// as "absent".
std::string montant(const BudgetParLot& b, const char* lot, const char* categorie) {
  auto g = b.find(lot);
  if (g == b.end()) return "absent";
  const auto& m = g->second[static_cast<std::size_t>(rangCategorie(categorie))];
  return m ? m->toString() : "absent";
}

TEST(Budget, SplitByRootLotAndNature) {
  Affaire a;
  BudgetParLot b = a.budget();
  struct Cas {
    const char *lot, *categorie, *montant;
  } cas[] = {
      // P1 (in a sub-lot: counted in its root lot): 10 000 split 60/40, plus 10 % site overheads.
      {"L1", "materiau", "6000"},       {"L1", "main_oeuvre", "4000"},
      {"L1", "frais_chantier", "1000"}, {"L1", "sous_traitance", "2000"},  // P2 whole
      {"L1", "materiel", "absent"},                                        // zero contributions are not recorded
      {"L1", "non_ventile", "absent"},  {"racine", "non_ventile", "600"},  // P3, outside any lot
      {"L1a", "materiau", "absent"},
  };
  for (const Cas& c : cas) EXPECT_EQ(montant(b, c.lot, c.categorie), c.montant) << c.lot << " " << c.categorie;
  // P4: plant, materials and labour 100 each: thirds that cannot be written
  // exactly; the last nature met (labour) takes the remainder so the parts add up to 1000.
  Decimal somme;
  for (const char* n : {"materiel", "materiau", "main_oeuvre"})
    somme += *b.at("L2")[static_cast<std::size_t>(rangCategorie(n))];
  EXPECT_EQ(somme.toString(), "1000");
  // 1000 / 3 is cut at the Decimal's precision. Labour ends in 4 to absorb the remainder.
  EXPECT_EQ(montant(b, "L2", "materiel"), "333.3333333333333333333333333333333333333");
  EXPECT_EQ(montant(b, "L2", "main_oeuvre"), "333.3333333333333333333333333333333333334");

  // Without frozen prices there is no budget.
  a.prix = a.prix.sans("gel");
  EXPECT_TRUE(a.budget().empty());
}

TEST(Budget, EmptyCompositionIsNotBrokenDown) {
  Affaire a;
  // P1 keeps its frozen 10 000, but an empty composition gives no proportions, so the whole amount
  // lands in non_ventile.
  a.prix = a.prix.avec(
      "postes",
      a.prix["postes"].avec("P1", Valeur::objet({{"source", Valeur("ouvrage")}, {"composition", Valeur::tableau()}})));
  BudgetParLot b = a.budget();
  EXPECT_EQ(montant(b, "L1", "non_ventile"), "10000");
  EXPECT_EQ(montant(b, "L1", "materiau"), "absent");
}

TEST(Budget, LinesIndicatorsAndProjectedCost) {
  BudgetParLot budget;
  // A budget built by hand. The expectations below treat slot 0 as materiau and slot 1 as
  // main_oeuvre.
  budget["L1"][0] = Decimal(5000);
  budget["L1"][1] = Decimal(3000);
  auto cout = [](const char* lot, const char* categorie, const char* m) {
    return Valeur::objet({{"lotId", Valeur(lot)}, {"categorie", Valeur(categorie)}, {"montant", Valeur(m)}});
  };
  // Two materiau costs on L1 add up to 7000. "1 000 F" cannot be read and counts nothing. A racine
  // cost with no budget still gets a line.
  Valeur couts = Valeur::tableau({cout("L1", "materiau", "4000"), cout("L1", "materiau", "3000"),
                                  cout("L1", "main_oeuvre", "1000"), cout("L1", "main_oeuvre", "1 000 F"),
                                  cout("racine", "frais_chantier", "250.5")});
  std::vector<LigneBudget> l = lignesBudget(budget, couts);
  // Three lines, in this order: L1 materiau, L1 main_oeuvre, then racine with a budget of 0.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].reel.toString(), "7000");
  // ecart is real minus budget: 7000 - 5000.
  EXPECT_EQ(l[0].ecart().toString(), "2000");
  EXPECT_EQ(l[1].reel.toString(), "1000") << "an unreadable amount does not count";
  EXPECT_EQ(l[2].lot, "racine");
  EXPECT_EQ(l[2].budget.toString(), "0");
  Indicateurs x = indicateurs(l, Decimal(12000));
  EXPECT_EQ(x.budget.toString(), "8000");
  EXPECT_EQ(x.reel.toString(), "8250.5");
  // The projection takes the larger figure on each line: 7000 (real above budget), 3000 (budget
  // above real) and 250.5.
  EXPECT_EQ(x.projete.toString(), "10250.5");  // 7000 + 3000 + 250.5
  // Margins are the contract amount minus the budget (12000 - 8000) and minus the projected cost
  // (12000 - 10250.5).
  EXPECT_EQ(x.margePrevue->toString(), "4000");
  EXPECT_EQ(x.margeProjetee->toString(), "1749.5");
  // Without a contract amount there are no margins, rather than minus the budget.
  Indicateurs sans = indicateurs(l, std::nullopt);
  EXPECT_FALSE(sans.margePrevue);
  EXPECT_FALSE(sans.margeProjetee);
}

TEST(Budget, RealCostsAreReadOrRefused) {
  // A well-formed cost: the amount uses a space for thousands and a decimal comma, and the label
  // has surrounding spaces.
  Valeur base = Valeur::objet({{"id", Valeur("c1")},
                               {"date", Valeur("2026-03-02")},
                               {"libelle", Valeur("  Sotaci · fers  ")},
                               {"reference", Valeur("F-12")},
                               {"montant", Valeur("1 200,50")},
                               {"categorie", Valeur("materiau")},
                               {"lotId", Valeur("L1")}});
  // ajouterCout returns a new list with the entry normalised: label trimmed and amount rewritten
  // as 1200.5.
  Valeur l = ajouterCout(Valeur::tableau(), base);
  EXPECT_EQ(texteDe(l.elements()[0], "libelle"), "Sotaci · fers");
  EXPECT_EQ(texteDe(l.elements()[0], "montant"), "1200.5");
  struct Cas {
    const char* champ;
    const char* valeur;
    const char* code;
  } cas[] = {
      {"libelle", "   ", "couts.libelleVide"},         {"montant", "5%", "couts.montantInvalide"},
      {"montant", "1.200,5", "couts.montantInvalide"}, {"montant", "-5", "couts.montantInvalide"},
      {"montant", "", "couts.montantInvalide"},        {"categorie", "non_ventile", "couts.categorieInconnue"},
      {"date", "02/03/2026", "couts.dateInvalide"},
  };
  // Each case breaks one field of the valid base. A dot for thousands with a decimal comma is
  // refused, though a space separator is accepted, and non_ventile is refused as a cost category.
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.champ) + " " + c.valeur);
    try {
      ajouterCout(l, base.avec(c.champ, Valeur(c.valeur)));
      ADD_FAILURE();
    } catch (const DonneeInvalide& e) {
      // DonneeInvalide carries a detail whose code names the refused field.
      EXPECT_EQ(e.detail().code, c.code);
    }
  }
  EXPECT_TRUE(supprimerCout(l, "c1").elements().empty());
  // Removing an unknown id gives back a value equal to the input list.
  EXPECT_TRUE(supprimerCout(l, "autre").memeValeur(l));
}

}  // namespace
}  // namespace ovrelia

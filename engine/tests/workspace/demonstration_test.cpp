/*
 * Checks the demonstration affaire built by genererDemonstration: its DQE amounts against
 * hand-derived figures, its reuse of resources and ouvrages, its name suffix on repeated runs, and
 * the library it creates when there is none. It also drives EspaceApi commands as a page would:
 * cached price views, undo through the take-off, freezing prices, and writes made at creation that
 * stay outside the undo histories.
 */
#include "workspace/demonstration.hpp"
#include "api/espace_api.hpp"
#include "documents/dqe.hpp"
#include "pricing/catalogue_depart.hpp"
#include "tests/pricing/fixtures.hpp"
#include "workspace/registre.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// The fields are registry, resources state, take-offs, projects and parameters, the order later
// runs pass back in. The resources hold the fixture library "bib".
EntreesDemonstration vide() {
  return {registreVide(), test::etatAvecBibliotheque(), Valeur::objet(), Valeur::objet(), parametresParDefaut()};
}

// Prices the demonstration affaire from its own take-off, project, resources and registry record,
// using default parameters, then serializes the DQE.
Valeur dqeDe(const Demonstration& d) {
  Chiffrage c;
  c.actualiser({d.affaire, d.metres[d.affaire], d.projets[d.affaire], d.ressources, parametresParDefaut(),
                d.registre["affaires"][d.affaire]});
  return dqeEnValeur(c);
}

// Returns the first DQE line of that type and code, or a static empty Valeur, so a missing line
// gives empty fields instead of a dangling reference.
const Valeur& ligneDqe(const Valeur& dqe, const char* type, const char* code) {
  for (const Valeur& l : dqe["lignes"].elements()) {
    if (texteDe(l, "type") == type && texteDe(l, "code") == code) return l;
  }
  static const Valeur rien;
  return rien;
}

TEST(Demonstration, DqeEqualsTheAmountsDerivedByHandFromTheTables) {
  Demonstration d =
      genererDemonstration(vide(), test::idsSequentiels("d"), "2026-12-13T09:00:00.000Z", kNomDemonstration);
  EXPECT_EQ(d.ressourcesCreees, 14);
  EXPECT_EQ(d.ouvragesCreees, 8);
  EXPECT_EQ(d.postes, 12);
  Valeur dqe = dqeDe(d);

  // Company K: FC 10, FG 12, FA 0, A 3, B 10 (lot 2: B 8), step 1, XOF without decimals.
  // 1.1: 3 500 000 x 1.1 / 0.75 = 5 133 333.33 -> 5 133 333, quantity 1.
  EXPECT_EQ(texteDe(ligneDqe(dqe, "poste", "1.1"), "montant"), "5133333");
  // 2.2: fouille = pelle 0.06 x 45 000 + manoeuvre 0.8 x 1 200 = 3 660; lot profit 8 %:
  // 3 660 x 1.1 / 0.77 = 5 228.57 -> 5 229; quantity 19.2 + 9.6 + 11.28 = 40.08;
  // 40.08 x 5 229 = 209 578.32 -> 209 578.
  EXPECT_EQ(texteDe(ligneDqe(dqe, "poste", "2.2"), "quantite"), "40.08");
  EXPECT_EQ(texteDe(ligneDqe(dqe, "poste", "2.2"), "prixUnitaire"), "5229");
  EXPECT_EQ(texteDe(ligneDqe(dqe, "poste", "2.2"), "montant"), "209578");
  // 3.1.1: propreté = 0.15 x 1.05 x 95 000 + 0.45 x 1.1 x 12 000 + 0.85 x 1.1 x 18 000 + 4 x 1 200 + 3 000
  // = 14 962.5 + 5 940 + 16 830 + 4 800 + 3 000 = 45 532.5; x 1.1 / 0.75 = 66 781;
  // quantity 60 x 0.6 x 0.05 + 3 x 9.4 x 0.5 x 0.05 = 2.505; 2.505 x 66 781 = 167 286.405 -> 167 286.
  EXPECT_EQ(texteDe(ligneDqe(dqe, "poste", "3.1.1"), "montant"), "167286");
  // Lot 4: 4 200 000 x 1.1 / 0.75 = 6 160 000 and 5 600 000 x 1.1 / 0.75 = 8 213 333.33 -> 8 213 333.
  EXPECT_EQ(texteDe(ligneDqe(dqe, "sousTotal", "4"), "montant"), "14373333");

  // Every poste priced; the total adds the rounded amounts; VAT 18 % once on it.
  EXPECT_EQ(dqe["incomplets"].texte(), "0");
  // The sum of the rounded poste amounts must equal totalHt, and the VAT is 18 % of that total,
  // rounded to whole units, so it is not summed line by line.
  Decimal somme;
  for (const Valeur& l : dqe["lignes"].elements()) {
    if (texteDe(l, "type") == "poste") somme += Decimal::parse(texteDe(l, "montant"));
  }
  EXPECT_EQ(texteDe(dqe, "totalHt"), somme.toString());
  EXPECT_EQ(texteDe(dqe, "tva"), arrondirDecimales(somme * Decimal::parse("0.18"), 0).toString());
  EXPECT_EQ(texteDe(d.registre["affaires"][d.affaire], "dateLimiteRemise"), "2027-01-03");
  // The demonstration affaire is assigned to the fixture library "bib".
  EXPECT_EQ(texteDe(d.ressources["affectations"], d.affaire), "bib");
}

TEST(Demonstration, SecondGenerationReusesEverythingAndTakesASuffix) {
  // One id generator is shared by all runs, so later runs never reuse an earlier id.
  auto ids = test::idsSequentiels("d");
  Demonstration a = genererDemonstration(vide(), ids, "2026-12-13T09:00:00.000Z", kNomDemonstration);
  // A price is set by hand on the first resource, to show that the next run leaves existing prices
  // alone.
  Valeur ressources = fixerPrix(a.ressources, "bib", a.ressources["ordreRessources"].elements()[0].texte(), "1", "t");
  Demonstration b = genererDemonstration({a.registre, ressources, a.metres, a.projets, parametresParDefaut()}, ids,
                                         "2026-12-14T09:00:00.000Z", kNomDemonstration);
  // Everything the first run created is found again by the second, so nothing new is created.
  EXPECT_EQ(b.ressourcesCreees + b.ouvragesCreees, 0);
  EXPECT_EQ(texteDe(b.registre["affaires"][b.affaire], "nom"), std::string(kNomDemonstration) + " (2)");
  EXPECT_TRUE(b.ressources["bibliotheques"].memeValeur(ressources["bibliotheques"]));  // no price changed
  // Each run adds its own take-off, so two runs leave two.
  EXPECT_EQ(b.metres.nombreDeMembres(), 2u);
  Demonstration c = genererDemonstration({b.registre, b.ressources, b.metres, b.projets, parametresParDefaut()}, ids,
                                         "2026-12-14T09:00:00.000Z", kNomDemonstration);
  EXPECT_EQ(texteDe(c.registre["affaires"][c.affaire], "nom"), std::string(kNomDemonstration) + " (3)");
}

TEST(Demonstration, StarterCatalogueResourcesAreReusedOnlyByExactDesignation) {
  auto ids = test::idsSequentiels("d");
  EntreesDemonstration e = vide();
  // The starter catalogue is loaded into "bib" first, so its resources can be matched by
  // designation.
  e.ressources = catalogueDeDepart(e.ressources, "bib", ids, "t").etat;
  Demonstration d = genererDemonstration(e, ids, "2026-12-13T09:00:00.000Z", kNomDemonstration);
  // Maçon qualifié, Bétonnière 350 L, Pelle…, Compacteur… and Gravier concassé 5/15 exist; "Ciment CPJ 45" does not.
  EXPECT_EQ(d.ressourcesCreees, 9);
  EXPECT_EQ(d.ouvragesCreees, 5);  // décapage, fouille and béton de propreté have the same designations
  EXPECT_EQ(dqeDe(d)["incomplets"].texte(), "0");
}

TEST(Demonstration, AWorkspaceWithoutLibraryGetsItsFirstOne) {
  EntreesDemonstration e = vide();
  // Default resources hold no library, and the company VAT is set to 19.25 so that it differs from
  // the CI rate.
  e.ressources = ressourcesParDefaut();
  e.parametres = parametresParDefaut().avec("tva", Valeur("19.25"));
  Demonstration d = genererDemonstration(e, test::idsSequentiels("d"), "2026-12-13T09:00:00.000Z", kNomDemonstration);
  ASSERT_EQ(d.ressources["ordreBibliotheques"].elements().size(), 1u);
  std::string b(d.ressources["ordreBibliotheques"].elements()[0].texte());
  // The library's periode is the year taken from the fixed clock.
  EXPECT_EQ(texteDe(d.ressources["bibliotheques"][b], "periode"), "2026");
  EXPECT_EQ(texteDe(d.ressources, "bibliothequeActive"), b);
  // A CI affaire keeps the VAT of its country when the company's differs.
  EXPECT_EQ(texteDe(d.projets[d.affaire], "tva"), "18");
}

// Through the workspace API, as the page calls it.
TEST(PrixApi, ViewsAreCachedByTheIdentityOfTheirDocuments) {
  StockageMemoire stockage;
  int n = 0;
  // The ports are the storage, a fixed clock and ids "a-1", "a-2" and so on.
  Ports ports{&stockage, [] { return std::string("2026-12-13T09:00:00.000Z"); },
              [&n] { return "a-" + std::to_string(++n); }};
  EspaceApi api(ports, nullptr);
  Valeur demo = api.executer("prix.demo", Valeur::objet());
  std::string affaire(demo["affaire"].texte());
  Valeur args = Valeur::objet({{"affaire", Valeur(affaire)}});
  Valeur dqe = api.executer("prix.dqe", args);
  // Asking twice with nothing changed returns the same cached value, as memeValeur shows.
  EXPECT_TRUE(api.executer("prix.dqe", args).memeValeur(dqe));
  Valeur vue = api.executer("prix.vue", args);
  EXPECT_EQ(vue["totaux"]["chiffres"].texte(), "12");

  // One ligne edited: the DQE changes; undo brings the same totals back.
  std::string ligne;
  // The first node designated "Façades" is the ligne to edit.
  api.espace().document("metre", affaire)["noeuds"].pourChaqueMembre([&](const std::string& id, const Valeur& noeud) {
    if (texteDe(noeud, "designation") == "Façades" && ligne.empty()) ligne = id;
  });
  // Changing its nombre through metre.appliquer must reach the DQE.
  api.executer("metre.appliquer",
               Valeur::depuisJson(R"({"affaire":")" + affaire +
                                  R"(","operation":"modifierChamps","arguments":{"changements":[{"id":")" + ligne +
                                  R"(","champs":{"nombre":"3"}}]}})"));
  Valeur apres = api.executer("prix.dqe", args);
  EXPECT_NE(texteDe(apres, "totalHt"), texteDe(dqe, "totalHt"));
  // Undoing that take-off step brings the total back to its first value.
  api.executer("annuler", Valeur::objet({{"magasin", Valeur("metre")}, {"affaire", Valeur(affaire)}}));
  EXPECT_EQ(texteDe(api.executer("prix.dqe", args), "totalHt"), texteDe(dqe, "totalHt"));

  // A price override through the resources store reaches the view; freezing keeps the old prices.
  api.executer("prix.figer", args);
  Valeur gele = api.executer("prix.dqe", args);
  std::string ciment(api.espace().magasin("ressources").etat()["etat"]["ordreRessources"].elements()[0].texte());
  api.executer("ressources.appliquer",
               Valeur::depuisJson(R"({"operation":"fixerSurcharge","arguments":{"affaire":")" + affaire +
                                  R"(","ressource":")" + ciment + R"(","valeur":"200000"}})"));
  EXPECT_EQ(texteDe(api.executer("prix.dqe", args), "totalHt"), texteDe(gele, "totalHt"));
  api.executer("prix.liberer", args);
  EXPECT_NE(texteDe(api.executer("prix.dqe", args), "totalHt"), texteDe(gele, "totalHt"));

  // Diagnostics report the 12 postes and the offer step as reached.
  Valeur diag = api.executer("prix.diagnostics", args);
  EXPECT_EQ(diag["preparation"]["postes"].texte(), "12");
  EXPECT_TRUE(diag["preparation"]["etapes"]["offre"].booleen());
}

}  // namespace
}  // namespace ovrelia

namespace ovrelia {
namespace {

// What creating an affaire writes (its library, its country's VAT) and what
// the demonstration writes are not steps the user can undo, and no undo of an
// earlier step takes them away.
TEST(PrixApi, WritesMadeAtCreationStayOutOfTheHistories) {
  // The ports are built as in the test above.
  StockageMemoire stockage;
  int n = 0;
  Ports ports{&stockage, [] { return std::string("2026-12-13T09:00:00.000Z"); },
              [&n] { return "a-" + std::to_string(++n); }};
  EspaceApi api(ports, nullptr);
  auto etat = [&] { return api.espace().magasin("ressources").etat()["etat"]; };
  std::string bibliotheque(etat()["ordreBibliotheques"].elements()[0].texte());
  // Editing a library's zone is a normal, undoable step, placed before the creation writes.
  api.executer(
      "ressources.appliquer",
      Valeur::objet({{"operation", Valeur("modifierBibliotheque")},
                     {"arguments", Valeur::objet({{"id", Valeur(bibliotheque)},
                                                  {"champs", Valeur::objet({{"zone", Valeur("Abidjan")}})}})}}));
  std::string a(api.executer("affaires.creer", Valeur::depuisJson(R"({"champs":{"nom":"Lycée"}})")).texte());
  EXPECT_TRUE(api.executer("ressources.attribuer",
                           Valeur::objet({{"affaire", Valeur(a)}, {"bibliotheque", Valeur(bibliotheque)}}))
                  .booleen());
  // sansEtape makes this VAT change a write with no undo step.
  EXPECT_TRUE(
      api.executer("prix.operation",
                   Valeur::depuisJson(R"({"affaire":")" + a +
                                      R"(","operation":"fixerTva","arguments":{"valeur":"18","sansEtape":true}})"))
          .booleen());

  Valeur ressources = Valeur::objet({{"magasin", Valeur("ressources")}});
  // Undo removes the zone edit but keeps the assignment made at creation, and redo keeps it too.
  EXPECT_TRUE(api.executer("annuler", ressources).booleen());
  EXPECT_EQ(texteDe(etat()["bibliotheques"][bibliotheque], "zone"), "");
  EXPECT_EQ(texteDe(etat()["affectations"], a), bibliotheque);
  EXPECT_TRUE(api.executer("retablir", ressources).booleen());
  EXPECT_EQ(texteDe(etat()["affectations"], a), bibliotheque);
  // The prix history holds no step, so undo fails and the VAT stays 18.
  EXPECT_FALSE(api.executer("annuler", Valeur::objet({{"magasin", Valeur("prix")}, {"affaire", Valeur(a)}})).booleen());
  EXPECT_EQ(texteDe(api.espace().document("prix", a), "tva"), "18");

  // The demonstration fills the first-start library; the steps before it can no longer be undone.
  Valeur demo = api.executer("prix.demo", Valeur::objet());
  // The demonstration assigns its affaire to the first library and fills that library's prices.
  EXPECT_EQ(texteDe(etat()["affectations"], demo["affaire"].texte()), bibliotheque);
  EXPECT_FALSE(etat()["bibliotheques"][bibliotheque]["prix"].noms().empty());
  // After the demonstration, the earlier zone edit can no longer be undone.
  EXPECT_FALSE(api.executer("annuler", ressources).booleen());
}

}  // namespace
}  // namespace ovrelia

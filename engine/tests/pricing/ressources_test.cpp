/*
 * Checks the resources record: resource codes and insertion order, library prices with their
 * history and percent revision, libraries offered to an affaire, default and pinned libraries,
 * deletion and duplication, project overrides and the starter catalogue. Each function takes a
 * record and returns a new one, so tests keep earlier states. Comparing with memeValeur shows that
 * a refused change returned the record unchanged. A library marked as a followed publisher library
 * refuses the price writers tested here.
 */
#include "pricing/ressources.hpp"
#include "pricing/catalogue_depart.hpp"
#include "pricing/ouvrages.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

using test::etatAvecBibliotheque;
using test::idsSequentiels;

// Creation fields with a nature and, when given, a code that is kept instead of a generated one.
Valeur avecCode(const char* nature, const char* code = nullptr) {
  Valeur champs = Valeur::objet({{"nature", Valeur(nature)}});
  return code ? champs.avec("code", Valeur(code)) : champs;
}

// A new code takes the nature's prefix and one more than the largest number under that prefix.
// After MAT-001 to MAT-003, renaming the second to X leaves MAT-003 the largest, so MAT-004
// follows.
TEST(CodesRessources, NumberingFollowsTheLargestCodeOfThePrefix) {
  auto ids = idsSequentiels("r");
  Valeur e = ressourcesParDefaut();
  std::vector<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    Creee c = ajouterRessource(e, ids, avecCode("materiau"));
    e = c.etat;
    codes.emplace_back(texteDe(e["ressources"][c.id], "code"));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"MAT-001", "MAT-002", "MAT-003"}));
  e = modifierRessource(e, "r-2", Valeur::objet({{"code", Valeur("X")}}));
  Creee c = ajouterRessource(e, ids, avecCode("materiau"));
  EXPECT_EQ(texteDe(c.etat["ressources"][c.id], "code"), "MAT-004");  // the gap is never reused
  EXPECT_EQ(codeRessourceSuivant(c.etat, "main_oeuvre"), "MO-001");
  // An unknown nature falls back to the MAT prefix.
  EXPECT_EQ(codeRessourceSuivant(c.etat, "nature inconnue"), "MAT-005");

  // Other shapes are ignored; past 999 the number simply grows.
  Valeur f = ressourcesParDefaut();
  // MAT-01a, lower-case mat-005 and MAT- do not count, so MAT-998 alone sets the next code. The
  // number is not held to three digits.
  for (const char* code : {"MAT-01a", "mat-005", "MAT-", "MAT-998"})
    f = ajouterRessource(f, ids, avecCode("materiau", code)).etat;
  EXPECT_EQ(codeRessourceSuivant(f, "materiau"), "MAT-999");
  f = ajouterRessource(f, ids, avecCode("materiau", "MAT-999")).etat;
  EXPECT_EQ(codeRessourceSuivant(f, "materiau"), "MAT-1000");
}

TEST(CodesRessources, InsertionAfterAGivenResource) {
  auto ids = idsSequentiels("r");
  Valeur e = ressourcesParDefaut();
  e = ajouterRessource(e, ids).etat;
  e = ajouterRessource(e, ids).etat;
  // The last argument places the new resource after r-1. The id given in the fields is replaced by
  // the generated r-3, and the nature materiel gives the MTL prefix.
  e = ajouterRessource(e, ids, Valeur::objet({{"nature", Valeur("materiel")}, {"id", Valeur("volé")}}), "r-1").etat;
  EXPECT_EQ(e["ordreRessources"].enJson(), R"(["r-1","r-3","r-2"])");
  EXPECT_EQ(texteDe(e["ressources"]["r-3"], "id"), "r-3");
  EXPECT_EQ(texteDe(e["ressources"]["r-3"], "code"), "MTL-001");
}

TEST(PrixBibliotheque, HistoryKeepsTheLast23PreviousPrices) {
  Valeur e = etatAvecBibliotheque();
  // Twenty-five prices in a row: the entry keeps 2500 and a history of the 23 prices before it,
  // 200 to 2400, with 100 dropped.
  for (int i = 1; i <= 25; ++i)
    e = fixerPrix(e, "bib", "r", std::to_string(i * 100),
                  "2026-01-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  const Valeur& entree = e["bibliotheques"]["bib"]["prix"]["r"];
  EXPECT_EQ(texteDe(entree, "valeur"), "2500");
  ASSERT_EQ(entree["historique"].elements().size(), 23u);
  EXPECT_EQ(texteDe(entree["historique"].elements().front(), "valeur"), "200");  // the first one is gone
  EXPECT_EQ(texteDe(entree["historique"].elements().back(), "valeur"), "2400");
  EXPECT_EQ(texteDe(entree["historique"].elements().back(), "date"), "2026-01-24");
  // A price set without a source is recorded as saisie once it moves into the history.
  EXPECT_EQ(texteDe(entree["historique"].elements().back(), "source"), "saisie");

  // The same text again only moves the stamp.
  Valeur meme = fixerPrix(e, "bib", "r", "2500", "2026-03-01");
  EXPECT_EQ(texteDe(meme["bibliotheques"]["bib"]["prix"]["r"], "majLe"), "2026-03-01");
  EXPECT_EQ(meme["bibliotheques"]["bib"]["prix"]["r"]["historique"].elements().size(), 23u);
  // Emptying deletes the entry with its history; an unknown library changes nothing.
  EXPECT_FALSE(fixerPrix(e, "bib", "r", "", "2026-03-01")["bibliotheques"]["bib"]["prix"].contient("r"));
  EXPECT_TRUE(fixerPrix(e, "autre", "r", "1", "x").memeValeur(e));
}

TEST(PrixBibliotheque, FirstPriceHasNoHistoryAndAnOldEntryWithoutSourceKeepsNone) {
  Valeur e = etatAvecBibliotheque();
  // A first price is stored with no history key at all.
  e = fixerPrix(e, "bib", "r", "10", "t1", "tarif");
  EXPECT_FALSE(e["bibliotheques"]["bib"]["prix"]["r"].contient("historique"));
  // Rebuilds the record with r's entry stripped of its source; the history item made from it then
  // holds only date and value.
  Valeur sansSource = e["bibliotheques"]["bib"]["prix"]["r"].sans("source");
  e = e.avec("bibliotheques", e["bibliotheques"].avec(
                                  "bib", e["bibliotheques"]["bib"].avec("prix", Valeur::objet({{"r", sansSource}}))));
  e = fixerPrix(e, "bib", "r", "11", "t2", "reference");
  const Valeur& h = e["bibliotheques"]["bib"]["prix"]["r"]["historique"].elements().at(0);
  EXPECT_EQ(h.enJson(), R"({"date":"t1","valeur":"10"})");
  EXPECT_EQ(texteDe(e["bibliotheques"]["bib"]["prix"]["r"], "source"), "reference");
}

TEST(PrixBibliotheque, RevisionByPercent) {
  struct Cas {
    const char* devise;
    const char* prix;
    const char* pourcent;
    const char* attendu;  // nullptr: unchanged
  };
  // 95000 plus 10 % gives 104500. 12.35 plus 1 % is 12.4735, kept to two decimals in EUR as 12.47.
  // 1001 plus 0.05 % is 1001.5005, rounded to 1002 in XAF. A percent of -100 or -150, 0, an
  // unreadable percent, and -99.9999 on a price of 1 all leave the record unchanged.
  const Cas cas[] = {
      {"XOF", "95000", "10", "104500"},  {"XOF", "95000", "-100", nullptr}, {"XOF", "95000", "0", nullptr},
      {"XOF", "1", "-99.9999", nullptr}, {"EUR", "12.35", "1", "12.47"},    {"XAF", "1001", "0.05", "1002"},
      {"XOF", "95000", "abc", nullptr},  {"MAD", "10", "-150", nullptr},
  };
  for (const Cas& c : cas) {
    Valeur e = fixerPrix(etatAvecBibliotheque(c.devise), "bib", "r", c.prix, "t0");
    // The id list also names a resource with no price, which is skipped. A revised price moves the
    // former one into the history.
    Valeur r = reviserPrix(e, "bib", {"r", "absente"}, c.pourcent, "t1");
    SCOPED_TRACE(std::string(c.devise) + " " + c.prix + " " + c.pourcent);
    if (!c.attendu) {
      EXPECT_TRUE(r.memeValeur(e));
    } else {
      EXPECT_EQ(texteDe(r["bibliotheques"]["bib"]["prix"]["r"], "valeur"), c.attendu);
      EXPECT_EQ(texteDe(r["bibliotheques"]["bib"]["prix"]["r"]["historique"].elements().at(0), "valeur"), c.prix);
    }
  }
  // A followed publisher library is read-only.
  Valeur e = fixerPrix(etatAvecBibliotheque(), "bib", "r", "100", "t0");
  // Marking bib as a followed publisher library makes it refuse the revision.
  e = modifierBibliotheque(
      e, "bib", Valeur::objet({{"origine", Valeur::objet({{"type", Valeur("ovrelia")}, {"mode", Valeur("suivie")}})}}));
  EXPECT_TRUE(reviserPrix(e, "bib", {"r"}, "10", "t1").memeValeur(e));
}

TEST(PrixBibliotheque, AFollowedPublisherLibraryTakesNoPriceFromAnyWriter) {
  auto ids = idsSequentiels("s");
  Valeur e = fixerPrix(etatAvecBibliotheque(), "bib", "r", "100", "t0");
  Valeur suivie = modifierBibliotheque(
      e, "bib", Valeur::objet({{"origine", Valeur::objet({{"type", Valeur("ovrelia")}, {"mode", Valeur("suivie")}})}}));
  // Kept but not followed: editable again.
  Valeur copiee = modifierBibliotheque(
      e, "bib", Valeur::objet({{"origine", Valeur::objet({{"type", Valeur("ovrelia")}, {"mode", Valeur("copie")}})}}));
  // In copy mode the library accepts prices again.
  EXPECT_EQ(texteDe(fixerPrix(copiee, "bib", "r", "120", "t1")["bibliotheques"]["bib"]["prix"]["r"], "valeur"), "120");

  // A followed library ignores setting, emptying and adding a price.
  EXPECT_TRUE(fixerPrix(suivie, "bib", "r", "120", "t1").memeValeur(suivie));
  EXPECT_TRUE(fixerPrix(suivie, "bib", "r", "", "t1").memeValeur(suivie));
  EXPECT_TRUE(fixerPrix(suivie, "bib", "nouvelle", "5", "t1").memeValeur(suivie));

  // The resource is created, its reference price is not written.
  Valeur item =
      Valeur::objet({{"designation", Valeur("Sable")},
                     {"nature", Valeur("materiau")},
                     {"reference", Valeur::objet({{"devise", Valeur("XOF")}, {"mediane", Valeur("12500")}})}});
  Creee c = ressourceDepuisReference(suivie, ids, item, "bib", "t1");
  EXPECT_TRUE(c.etat["ressources"].contient(c.id));
  EXPECT_FALSE(c.etat["bibliotheques"]["bib"]["prix"].contient(c.id));

  // The starter catalogue adds its resources and works, no prices, and counts none.
  AjoutCatalogue a = catalogueDeDepart(suivie, "bib", ids, "t1");
  EXPECT_GT(a.ressources, 0);
  EXPECT_EQ(a.prix, 0);
  EXPECT_TRUE(a.etat["bibliotheques"]["bib"]["prix"].memeValeur(suivie["bibliotheques"]["bib"]["prix"]));
}

TEST(Bibliotheques, LibrariesOfferedAtCreationWithTheirCoverage) {
  Valeur e = etatAvecBibliotheque("EUR");  // "bib"
  e = ajouterRessource(e, [] { return std::string("r1"); }).etat;
  e = ajouterRessource(e, [] { return std::string("r2"); }).etat;
  e = creerBibliotheque(
          e, [] { return std::string("imp"); },
          Valeur::objet({{"nom", Valeur("Tarif")}, {"origine", Valeur::objet({{"type", Valeur("importee")}})}}))
          .etat;
  e = fixerPrix(e, "imp", "r1", "10", "t");
  // A stored library without a currency, and an id left in the order without its library.
  e = e.avec("bibliotheques", e["bibliotheques"].avec("imp", e["bibliotheques"]["imp"].sans("devise")));
  e = e.avec("ordreBibliotheques", e["ordreBibliotheques"].ajoute(Valeur("perdue")));

  // Choices follow the library order and skip ids with no library. A missing currency reads as
  // kDeviseBibliothequeParDefaut, and bib, created without an origin, reads as entreprise.
  // Coverage counts resources priced in the library against all resources: bib 0 of 2, imp 1 of 2.
  Propositions p = bibliothequesProposees(e);
  ASSERT_EQ(p.choix.size(), 2u);
  EXPECT_EQ(p.choix[0].id, "bib");
  EXPECT_EQ(p.choix[0].devise, "EUR");
  EXPECT_EQ(p.choix[0].type, "entreprise");
  EXPECT_EQ(p.choix[0].couverture.renseignes, 0);
  EXPECT_EQ(p.choix[0].couverture.total, 2);
  EXPECT_EQ(p.choix[1].devise, kDeviseBibliothequeParDefaut);
  EXPECT_EQ(p.choix[1].type, "importee");
  EXPECT_EQ(p.choix[1].couverture.renseignes, 1);
  // Preset only when the first library holds a price.
  EXPECT_FALSE(p.preselection);
  // Once bib prices r2, it becomes the preselection.
  EXPECT_EQ(bibliothequesProposees(fixerPrix(e, "bib", "r2", "5", "t")).preselection, "bib");
  // An empty record offers no library.
  EXPECT_TRUE(bibliothequesProposees(ressourcesParDefaut()).choix.empty());
}

TEST(Bibliotheques, DefaultLibraryAndPinnedAffaires) {
  auto ids = idsSequentiels("b");
  Valeur e = ressourcesParDefaut();
  e = creerBibliotheque(e, ids, Valeur::objet({{"nom", Valeur("A")}})).etat;  // b-1
  e = creerBibliotheque(e, ids, Valeur::objet({{"nom", Valeur("B")}})).etat;  // b-2
  // A library created without a currency gets XOF.
  EXPECT_EQ(texteDe(e["bibliotheques"]["b-1"], "devise"), "XOF");
  // An affaire with no assignment follows the default, here the first library created.
  EXPECT_EQ(bibliothequeDuProjet(e, "ancienne"), "b-1");
  // Changing the default pins the listed affaires to the former default, while other affaires
  // follow the new one. Naming the current default again changes nothing.
  e = definirParDefaut(e, "b-2", {"ancienne"});
  EXPECT_EQ(bibliothequeDuProjet(e, "ancienne"), "b-1");  // pinned to the former default
  EXPECT_EQ(bibliothequeDuProjet(e, "nouvelle"), "b-2");
  EXPECT_TRUE(definirParDefaut(e, "b-2", {"x"}).memeValeur(e));

  EXPECT_EQ(raisonSuppression(e, "b-2", {"nouvelle"}), "utilisee");  // followed implicitly
  // With no affaire using it, deletion is allowed.
  EXPECT_EQ(raisonSuppression(e, "b-2", {}), std::nullopt);
  // A refused deletion returns the record unchanged.
  EXPECT_TRUE(supprimerBibliotheque(e, "b-2", {"nouvelle"}).memeValeur(e));

  e = e.avec("bibliothequeActive", Valeur("b-2"));
  // ancienne is pinned to b-1, so no listed affaire follows b-2. Deleting the active library makes
  // the remaining one active, and that last library cannot be deleted.
  Valeur sans = supprimerBibliotheque(e, "b-2", {"ancienne"});
  EXPECT_EQ(sans["ordreBibliotheques"].enJson(), R"(["b-1"])");
  EXPECT_EQ(texteDe(sans, "bibliothequeActive"), "b-1");
  EXPECT_EQ(raisonSuppression(sans, "b-1", {}), "derniere");

  // Null assignment: no library at all.
  Valeur nulle = attribuerBibliotheque(sans, "p", std::nullopt);
  EXPECT_EQ(bibliothequeDuProjet(nulle, "p"), std::nullopt);
  // Assigning an unknown library id is refused.
  EXPECT_TRUE(attribuerBibliotheque(sans, "p", "inconnue").memeValeur(sans));
}

TEST(Bibliotheques, DuplicateSharesPricesAndIsInsertedAfterItsSource) {
  auto ids = idsSequentiels("b");
  Valeur e = ressourcesParDefaut();
  e = creerBibliotheque(e, ids, Valeur::objet({{"nom", Valeur("A")}, {"zone", Valeur("Abidjan")}})).etat;
  e = creerBibliotheque(e, ids).etat;
  e = fixerPrix(e, "b-1", "r", "5", "t");
  // The copy takes the next id, b-3, sits right after b-1, and keeps its zone and prices. An
  // unknown source id gives an empty result.
  auto copie = dupliquerBibliotheque(e, "b-1", ids, "A (copie)");
  ASSERT_TRUE(copie);
  EXPECT_EQ(copie->etat["ordreBibliotheques"].enJson(), R"(["b-1","b-3","b-2"])");
  EXPECT_EQ(texteDe(copie->etat["bibliotheques"]["b-3"], "zone"), "Abidjan");
  EXPECT_TRUE(copie->etat["bibliotheques"]["b-3"]["prix"].memeValeur(e["bibliotheques"]["b-1"]["prix"]));
  EXPECT_FALSE(dupliquerBibliotheque(e, "zz", ids, "x"));
}

TEST(PrixProjet, OverrideWinsAndEmptyingFallsBack) {
  Valeur e = fixerPrix(etatAvecBibliotheque(), "bib", "r", "100", "t");
  e = fixerSurcharge(e, "aff", "r", "80");
  // The affaire's override wins over the library price, while another affaire still sees the
  // library price.
  EXPECT_EQ(prixRessource(e, "aff", "r")->valeur, "80");
  EXPECT_EQ(prixRessource(e, "aff", "r")->source, "surcharge");
  EXPECT_EQ(originePrix(e, "aff", "r").enJson(), R"({"type":"projet","valeur":"80"})");
  EXPECT_EQ(prixRessource(e, "autre", "r")->source, "bibliotheque");
  // Emptying the only override falls back to the library price and removes the affaire's entry
  // under surcharges.
  e = fixerSurcharge(e, "aff", "r", "");
  EXPECT_EQ(prixRessource(e, "aff", "r")->valeur, "100");
  EXPECT_FALSE(e["surcharges"].contient("aff"));
  EXPECT_EQ(originePrix(e, "aff", "r").enJson(),
            R"({"bibliotheque":"bib","majLe":"t","source":"saisie","type":"bibliotheque","valeur":"100"})");

  // An affaire without library is priced by its overrides alone.
  Valeur n = attribuerBibliotheque(e, "aff", std::nullopt);
  // Without a library, only an override gives a price.
  EXPECT_FALSE(prixRessource(n, "aff", "r"));
  EXPECT_EQ(prixRessource(fixerSurcharge(n, "aff", "r", "7"), "aff", "r")->valeur, "7");
}

TEST(PrixProjet, NewestPriceElsewhereInTheSameCurrency) {
  auto ids = idsSequentiels("b");
  Valeur e = ressourcesParDefaut();
  // Creates b-1 to b-4 in this order, with b-3 in EUR.
  for (const char* devise : {"XOF", "XOF", "EUR", "XOF"})
    e = creerBibliotheque(e, ids, Valeur::objet({{"devise", Valeur(devise)}})).etat;
  e = fixerPrix(e, "b-1", "r", "1", "2026-01-01");
  e = fixerPrix(e, "b-2", "r", "2", "2026-02-01");
  e = fixerPrix(e, "b-3", "r", "3", "2026-03-01");
  e = fixerPrix(e, "b-4", "r", "4", "2026-02-01");
  // Searches libraries other than b-1 for r in XOF. b-3 is newest but in EUR; b-2 and b-4 tie on
  // date, and the first in order wins.
  Valeur d = dernierPrixAilleurs(e, "r", "XOF", "b-1");
  EXPECT_EQ(texteDe(d, "bibliotheque"), "b-2");  // EUR ignored, the first met wins a tie
  EXPECT_TRUE(dernierPrixAilleurs(e, "r", "USD", "").estNull());
}

TEST(Ressources, AResourceUsedByAnOuvrageCannotBeDeleted) {
  auto ids = idsSequentiels("x");
  Valeur e = etatAvecBibliotheque();
  std::string r = test::ressource(e, "ciment", "materiau", "t", "95000");
  e = fixerSurcharge(e, "aff", r, "90000");
  Creee o = creerOuvrage(e, ids);
  auto l = ajouterLigne(o.etat, o.id, ids);
  e = modifierLigne(l->etat, o.id, l->id, Valeur::objet({{"ressourceId", Valeur(r)}}));
  // The ouvrage line references the resource, so deletion is refused until the line is removed. A
  // granted deletion also drops the library price and the project override.
  EXPECT_EQ(ouvragesUtilisant(e, r), std::vector<std::string>{o.id});
  EXPECT_TRUE(supprimerRessource(e, r).memeValeur(e));
  e = supprimerLigne(e, o.id, l->id);
  Valeur sans = supprimerRessource(e, r);
  EXPECT_FALSE(sans["ressources"].contient(r));
  EXPECT_FALSE(sans["bibliotheques"]["bib"]["prix"].contient(r));
  EXPECT_FALSE(sans["surcharges"]["aff"].contient(r));
}

TEST(Ressources, ResourceFromAReferenceTakesItsMedianOnlyInTheLibraryCurrency) {
  auto ids = idsSequentiels("r");
  Valeur e = etatAvecBibliotheque();
  Valeur item =
      Valeur::objet({{"designation", Valeur("Sable")},
                     {"nature", Valeur("materiau")},
                     {"unite", Valeur("m³")},
                     {"reference", Valeur::objet({{"devise", Valeur("XOF")}, {"mediane", Valeur::nombre("1.25e4")}})}});
  // The median, given as the number 1.25e4, is written as the text 12500 with source reference.
  Creee c = ressourceDepuisReference(e, ids, item, "bib", "t");
  EXPECT_EQ(c.etat["bibliotheques"]["bib"]["prix"][c.id].enJson(),
            R"({"majLe":"t","source":"reference","valeur":"12500"})");
  // A reference in a currency other than the library's creates the resource without a price.
  Creee d = ressourceDepuisReference(e, ids, item.avec("reference", item["reference"].avec("devise", Valeur("EUR"))),
                                     "bib", "t");
  EXPECT_FALSE(d.etat["bibliotheques"]["bib"]["prix"].contient(d.id));
}

TEST(Ressources, ProposalsGoToTheProjectOrAnEditableLibrary) {
  Valeur e = etatAvecBibliotheque();
  Valeur items = Valeur::depuisJson(R"([{"ressourceId":"r","valeur":"120","source":"tarif"}])");
  // The target projet writes an override for aff, and bibliotheque writes the library price with
  // the proposal's source. A followed library refuses the latter.
  EXPECT_EQ(texteDe(appliquerPropositions(e, "aff", "projet", items, "t")["surcharges"]["aff"], "r"), "120");
  Valeur b = appliquerPropositions(e, "aff", "bibliotheque", items, "t");
  EXPECT_EQ(texteDe(b["bibliotheques"]["bib"]["prix"]["r"], "source"), "tarif");
  Valeur suivie = modifierBibliotheque(
      e, "bib", Valeur::objet({{"origine", Valeur::objet({{"type", Valeur("ovrelia")}, {"mode", Valeur("suivie")}})}}));
  EXPECT_TRUE(appliquerPropositions(suivie, "aff", "bibliotheque", items, "t").memeValeur(suivie));
}

TEST(CatalogueDeDepart, SeedsTheLibraryAndReusesResourcesByNormalisedDesignation) {
  auto ids = idsSequentiels("c");
  Valeur e = etatAvecBibliotheque();
  // An existing "sable de lagune  LAVE" (other case, accents, blanks) is reused and receives its family.
  e = ajouterRessource(e, ids, Valeur::objet({{"designation", Valeur("  SABLE de lagune   lave ")}})).etat;
  // 44 resources are added but 45 prices are written, and coverage reaches 45: the existing sand
  // resource c-1 is reused, gets its family and is priced. 13 ouvrages are added too.
  AjoutCatalogue a = catalogueDeDepart(e, "bib", ids, "t");
  EXPECT_EQ(a.ressources, 44);
  EXPECT_EQ(a.prix, 45);
  EXPECT_EQ(a.ouvrages, 13);
  EXPECT_EQ(texteDe(a.etat["ressources"]["c-1"], "famille"), "Granulats & Terres");
  EXPECT_EQ(texteDe(a.etat, "bibliothequeActive"), "bib");
  EXPECT_EQ(couverture(a.etat, a.etat["bibliotheques"]["bib"]).renseignes, 45);
  // The second time, nothing is added.
  AjoutCatalogue b = catalogueDeDepart(a.etat, "bib", ids, "t2");
  EXPECT_EQ(b.ressources + b.prix + b.ouvrages, 0);
}

}  // namespace
}  // namespace ovrelia

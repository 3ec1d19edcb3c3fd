/*
 * Tests the operation registry, reached both through the stateless `appeler` and through an
 * `EspaceApi` bound to an in-memory store. It checks that the registry lists each operation once
 * in sorted order, that every listed name resolves, and that errors carry a code, parameters and a
 * message. It also checks that one list of stores drives the workspace, the synchronised types and
 * the `magasins.liste` operation, and that each store writes under its own key.
 */
#include "api/appel.hpp"
#include "api/espace_api.hpp"
#include "synchro/documents.hpp"
#include "workspace/magasins.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ovrelia {
namespace {

// Fixes the clock and numbers the ids `id-1`, `id-2` and so on from a counter held in the lambda,
// so results do not vary between runs. The returned ports keep a raw pointer to `stockage`, which
// must outlive them.
Ports portsDeTest(StockageMemoire& stockage) {
  Ports ports;
  ports.stockage = &stockage;
  ports.maintenant = [] { return std::string("2026-12-13T09:00:00.000Z"); };
  ports.nouvelId = [n = 0]() mutable { return "id-" + std::to_string(++n); };
  return ports;
}

TEST(RegistreOperations, ListsEveryOperationOnceSortedAndAnswersEach) {
  StockageMemoire stockage;
  EspaceApi api(portsDeTest(stockage), nullptr);
  Valeur sansEtat = Valeur::depuisJson(appeler("operations.liste", ""))["resultat"];
  Valeur avecEspace = Valeur::depuisJson(api.appeler("operations.liste", ""))["resultat"];
  // Both entry points must return the same list of names.
  ASSERT_TRUE(sansEtat.memeValeur(avecEspace) || sansEtat == avecEspace);
  std::vector<std::string> noms;
  for (const Valeur& n : sansEtat.elements()) noms.emplace_back(n.texte());
  EXPECT_TRUE(std::is_sorted(noms.begin(), noms.end()));
  // `adjacent_find` returns `end` only when no two neighbours are equal, which on a sorted list
  // proves there are no duplicates.
  EXPECT_EQ(std::adjacent_find(noms.begin(), noms.end()), noms.end());
  for (const char* attendu : {"evaluerFormule", "metre.calcul", "metre.vue.rangees", "prix.dqe", "ressources.appliquer",
                              "synchro.demarrer", "affaires.liste", "operations.liste", "magasins.liste"}) {
    // `binary_search` is only meaningful because sortedness was checked above.
    EXPECT_TRUE(std::binary_search(noms.begin(), noms.end(), attendu)) << attendu;
  }
  // Every listed name is known to one of the two entry points: never "unknown operation".
  for (const std::string& nom : noms) {
    // An empty object may fail on missing arguments; only the unknown-operation code from both
    // entry points counts as a failure.
    Valeur a = Valeur::depuisJson(appeler(nom, "{}"));
    Valeur b = Valeur::depuisJson(api.appeler(nom, "{}"));
    bool inconnue =
        a["erreur"]["code"].texte() == "operation.inconnue" && b["erreur"]["code"].texte() == "operation.inconnue";
    EXPECT_FALSE(inconnue) << nom;
  }
  // Confirms the unknown-operation code really is produced, so the loop above cannot pass
  // vacuously.
  EXPECT_EQ(Valeur::depuisJson(api.appeler("pas.une.operation", "{}"))["erreur"]["code"].texte(), "operation.inconnue");
}

TEST(RegistreOperations, ErrorsCarryACodeAndItsParameters) {
  StockageMemoire stockage;
  EspaceApi api(portsDeTest(stockage), nullptr);
  Valeur e = Valeur::depuisJson(appeler("evaluerFormule", R"j({"formule":"4/(2-2)"})j"))["erreur"];
  EXPECT_EQ(e["type"].texte(), "CalcError");
  EXPECT_EQ(e["code"].texte(), "formule.divisionParZero");
  EXPECT_EQ(e["message"].texte(), "Division par zéro");
  // The unknown value comes back both as a parameter and inside the message.
  e = Valeur::depuisJson(api.appeler("metre.appliquer", R"({"affaire":"a","operation":"voler"})"))["erreur"];
  EXPECT_EQ(e["code"].texte(), "operation.metreInconnue");
  EXPECT_EQ(e["parametres"]["operation"].texte(), "voler");
  EXPECT_EQ(e["message"].texte(), "opération de métré inconnue : voler");
  // A number where text is expected names the offending argument.
  e = Valeur::depuisJson(api.appeler("etat", R"({"magasin":3})"))["erreur"];
  EXPECT_EQ(e["code"].texte(), "argument.texteAttendu");
  EXPECT_EQ(e["parametres"]["nom"].texte(), "magasin");
  // An array as the argument set is rejected before any field is read.
  e = Valeur::depuisJson(api.appeler("etat", "[]"))["erreur"];
  EXPECT_EQ(e["code"].texte(), "argument.pasUnObjet");
}

TEST(Magasins, OneListForTheWorkspaceTheSyncAndTheOperation) {
  std::vector<std::string> noms;
  for (const DescriptionMagasin& m : listeDesMagasins()) noms.emplace_back(m.nom);
  EXPECT_EQ(noms, Espace::nomsDesMagasins());
  // There are ten synchronised types but nine synchronised stores, since the `affaires` store
  // carries both `affaire` and `affaires-ordre`.
  EXPECT_EQ(typesSynchronises(),
            (std::vector<std::string>{"affaire", "affaires-ordre", "metre", "prix", "situations", "couts", "versions",
                                      "ressources", "parametres", "modeles"}));
  EXPECT_EQ(magasinsSynchronises(), (std::vector<std::string>{"affaires", "metre", "prix", "ressources", "situations",
                                                              "couts", "versions", "parametres", "modeles"}));
  // Each store is written under its own key (none is written before a change but the first-start resources).
  StockageMemoire stockage;
  Espace espace(portsDeTest(stockage));
  for (const DescriptionMagasin& m : listeDesMagasins()) {
    // Forces a write, because stores are not written until something changes.
    espace.magasin(m.nom).ecrire();
    EXPECT_TRUE(stockage.lire(m.cle).has_value()) << m.nom;
  }
  Valeur liste = Valeur::depuisJson(appeler("magasins.liste", ""))["resultat"];
  ASSERT_EQ(liste.elements().size(), listeDesMagasins().size());
  EXPECT_EQ(liste.elements()[0]["nom"].texte(), "affaires");
  EXPECT_EQ(liste.elements()[0]["types"].enJson(), R"(["affaire","affaires-ordre"])");
  // Index 9 must exist, so the list holds at least ten stores; this one declares no sharing.
  EXPECT_EQ(liste.elements()[9]["partage"].texte(), "aucun");
}

}  // namespace
}  // namespace ovrelia

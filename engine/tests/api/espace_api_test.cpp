/*
 * Checks the workspace API EspaceApi through its JSON entry point appeler, backed by in-memory
 * storage, a fixed clock and a counting id generator, so ids come out as a-1, a-2 and so on. The
 * cases cover three behaviours. A read-only workspace refuses every change. One-step creation of
 * an affaire answers either its id or a refusal. The list of affaires reports each one's next
 * step, computing it for a study only when asked.
 */
#include "api/espace_api.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Test bench: stockage and n are declared before api, so both are already built when api's
// initializer calls ports(), which points at them.
struct Banc {
  StockageMemoire stockage;
  int n = 0;
  EspaceApi api;
  Banc() : api(ports(), nullptr) {}
  Ports ports() {
    Ports p;
    p.stockage = &stockage;
    p.maintenant = [] { return std::string("2026-12-13T09:00:00.000Z"); };
    // Captures this, so the counter lives in the bench and ids keep increasing across every call
    // of one test.
    p.nouvelId = [this] { return "a-" + std::to_string(++n); };
    return p;
  }
  // Every call through this helper must succeed; only the resultat part is returned.
  Valeur appeler(const char* op, const std::string& json) {
    Valeur r = Valeur::depuisJson(api.appeler(op, json));
    EXPECT_TRUE(r["ok"].booleen()) << op << " " << r.enJson();
    return r["resultat"];
  }
};

// A member whose role edits nothing changes nothing, whatever the screen sends.
TEST(EspaceApi, AReadOnlyWorkspaceRefusesEveryChange) {
  Banc b;
  std::string id(b.appeler("affaires.creer", R"({"champs":{"nom":"Lycée"}})").texte());
  // Starting synchronization with lectureSeule true switches the workspace to read-only for the
  // rest of the test.
  b.appeler("synchro.demarrer", R"({"organisation":"org","lectureSeule":true})");
  for (auto [op, args] : std::vector<std::pair<const char*, std::string>>{
           {"affaires.creerReglee", R"({"champs":{"nom":"B","pays":"CI"},"bibliotheque":null})"},
           {"affaires.modifier", R"({"id":")" + id + R"(","champs":{"nom":"C"}})"},
           {"affaires.supprimer", R"({"id":")" + id + R"("})"},
           {"parametres.modifier", R"({"champs":{"tva":"5"}})"},
           {"prix.demo", R"({"nom":"Démo"})"},
           {"prix.figer", R"({"affaire":")" + id + R"("})"},
           {"prix.liberer", R"({"affaire":")" + id + R"("})"},
       }) {
    // Called on api directly instead of through the helper, because each of these calls is
    // expected to fail with espace.lectureSeule.
    Valeur r = Valeur::depuisJson(b.api.appeler(op, args));
    EXPECT_EQ(r["erreur"]["code"].texte(), "espace.lectureSeule") << op;
  }
  // A take-off operation is not refused as an error: it answers ok, with applique false.
  EXPECT_FALSE(
      b.appeler("metre.appliquer", R"({"affaire":")" + id + R"(","operation":"ajouterLot","arguments":{}})")["applique"]
          .booleen());
  // The take-off view reports the lock as well.
  EXPECT_TRUE(b.appeler("metre.vue.etat", R"({"affaire":")" + id + R"("})")["verrou"].booleen());
  // The affaire created before the switch is still the only one, so none of the refused calls
  // added another.
  EXPECT_EQ(b.appeler("affaires.liste", R"({"aujourdhui":"2026-12-13"})").elements().size(), 1u);
}

TEST(EspaceApi, CreationInOneStepAnswersItsIdOrItsRefusal) {
  Banc b;
  // The modele with cle route seeds the take-off, as the non-empty summary below confirms; pays FR
  // gives a tax rate of 20 in the prix document.
  Valeur r = b.appeler("affaires.creerReglee",
                       R"({"champs":{"nom":"Lycée","pays":"FR"},"bibliotheque":null,"modele":{"cle":"route"}})");
  ASSERT_TRUE(r["id"].estTexte());
  EXPECT_TRUE(r["refus"].estNull());
  std::string id(r["id"].texte());
  EXPECT_EQ(b.appeler("document", R"({"magasin":"prix","affaire":")" + id + R"("})")["tva"].texte(), "20");
  EXPECT_FALSE(b.appeler("metre.sommaire", R"({"affaire":")" + id + R"("})").elements().empty());

  // An empty nom is an answered refusal, not an error: ok, with id null and the field and code of
  // the refusal.
  EXPECT_EQ(b.appeler("affaires.creerReglee", R"({"champs":{"nom":"","pays":"FR"},"bibliotheque":null})").enJson(),
            R"({"id":null,"refus":{"champ":"nom","code":"champInvalide"}})");
  // A number given as bibliotheque breaks the arguments instead, giving ArgumentInvalide.
  Valeur mal = Valeur::depuisJson(b.api.appeler("affaires.creerReglee", R"({"champs":{"nom":"A"},"bibliotheque":3})"));
  EXPECT_EQ(mal["erreur"]["type"].texte(), "ArgumentInvalide");
  // Neither of the two failed creations stored an affaire.
  EXPECT_EQ(b.appeler("affaires.liste", R"({"aujourdhui":"2026-12-13"})").elements().size(), 1u);
}

TEST(EspaceApi, ListGivesEachAffairesNextStepStudiesOnlyWhenAsked) {
  Banc b;
  std::string id(
      b.appeler("affaires.creerReglee", R"({"champs":{"nom":"Lycée","pays":"CI"},"bibliotheque":null})")["id"].texte());
  // Lists the affaires with or without step computation and returns the first one's etape.
  auto etape = [&](bool etapes) {
    Valeur liste = b.appeler(
        "affaires.liste", std::string(R"({"aujourdhui":"2026-12-13","etapes":)") + (etapes ? "true" : "false") + "}");
    return liste.elements().at(0)["etape"];
  };
  EXPECT_TRUE(etape(false).estNull());  // a study's step waits for its counts
  // With steps asked, a new empty study starts at commencer in the metre section, with no count.
  EXPECT_EQ(etape(true).enJson(), R"({"avancement":0,"code":"commencer","compte":null,"section":"metre"})");

  std::string a = R"({"affaire":")" + id + R"(",)";
  std::string poste(b.appeler("metre.appliquer", a + R"("operation":"ajouterPoste","arguments":{}})")["id"].texte());
  // After one poste without a quantity is added, the step becomes mesurer and the count holds 1.
  EXPECT_EQ(etape(true).enJson(), R"({"avancement":0,"code":"mesurer","compte":1,"section":"metre"})");
  b.appeler("metre.appliquer", a + R"("operation":"modifierChamps","arguments":{"changements":[{"id":")" + poste +
                                   R"(","champs":{"quantiteSaisie":"12"}}]}})");
  // Once the poste has a quantity, the step moves on to pricing in the prix section.
  EXPECT_EQ(etape(true).enJson(), R"({"avancement":0,"code":"chiffrer","compte":1,"section":"prix"})");
  b.appeler("prix.operation", a + R"("operation":"modifierTarification","arguments":{"poste":")" + poste +
                                  R"(","champs":{"source":"direct","debourse":"1000"}}})");
  // A direct cost on the only poste completes pricing: avancement 100, and the next step is to
  // hand the offer in.
  EXPECT_EQ(etape(true).enJson(), R"({"avancement":100,"code":"remettre","compte":null,"section":"offre"})");

  b.appeler("affaires.changerStatut", R"({"id":")" + id + R"(","statut":"gagnee"})");
  // A won affaire's step is given even when steps are not asked, since it does not wait for the
  // study's counts.
  EXPECT_EQ(etape(false).enJson(), R"({"avancement":0,"code":"executer","compte":null,"section":"situations"})");
}

}  // namespace
}  // namespace ovrelia

/*
 * Tests the affaire life cycle through EspaceApi: which action each status offers, what the cycle
 * state reports, and what handing in a quote does to prices, versions and the take-off. Each bench
 * gets in-memory storage, a fixed clock and counter ids, and most tests start from the
 * demonstration project made by prix.demo. Side effects are checked by reading the workspace
 * stores directly through espace(), alongside the JSON answers.
 */
#include "api/espace_api.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "tests/pricing/fixtures.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace ovrelia {
namespace {

// api is declared after stockage and n, so the ports it receives point at members that are already
// built.
struct Banc {
  StockageMemoire stockage;
  int n = 0;
  EspaceApi api;
  Banc() : api(ports(), nullptr) {}
  Ports ports() {
    Ports p;
    p.stockage = &stockage;
    p.maintenant = [] { return std::string("2026-12-13T09:00:00.000Z"); };
    p.nouvelId = [this] { return "a-" + std::to_string(++n); };
    return p;
  }
  Valeur appeler(const char* op, const Valeur& args) {
    Valeur r = Valeur::depuisJson(api.appeler(op, args.enJson()));
    EXPECT_TRUE(r["ok"].booleen()) << op << " " << r.enJson();
    return r["resultat"];
  }
  // Creates the demonstration project and returns its affaire id.
  std::string demo() { return std::string(appeler("prix.demo", Valeur::objet())["affaire"].texte()); }
  // Runs one cycle action; the answer is true when the action was applied.
  bool action(const std::string& affaire, const char* action) {
    return appeler("cycle.executer", Valeur::objet({{"affaire", Valeur(affaire)}, {"action", Valeur(action)}}))
        .booleen();
  }
  std::string statut(const std::string& affaire) {
    // Reads the status straight from the workspace registry rather than through the API.
    return std::string(api.espace().registre()["affaires"][affaire]["statut"].texte());
  }
  // Compares two versions of the affaire; below, a null comparee is compared against the prices as
  // they stand.
  Valeur comparer(const std::string& affaire, Valeur reference, Valeur comparee) {
    return appeler("versions.comparer",
                   Valeur::objet({{"affaire", Valeur(affaire)}, {"reference", reference}, {"comparee", comparee}}));
  }
  // Every library price of the affaire's resources raised by `pourcent`.
  void hausse(const std::string& affaire, const char* pourcent) {
    // Collects every resource id in the ressources store and revises them all by the same
    // percentage in the affaire's library through reviserPrix.
    const Valeur& etat = api.espace().magasin("ressources").etat()["etat"];
    std::vector<Valeur> ids;
    etat["ressources"].pourChaqueMembre([&](const std::string& id, const Valeur&) { ids.emplace_back(id); });
    appeler("ressources.appliquer",
            Valeur::objet({{"operation", Valeur("reviserPrix")},
                           {"arguments", Valeur::objet({{"bibliotheque", Valeur(*bibliothequeDuProjet(etat, affaire))},
                                                        {"ressources", Valeur::tableau(std::move(ids))},
                                                        {"pourcent", Valeur(pourcent)}})}}));
  }
};

// Allowed moves: for each status, the actions it offers and the status each one leads to; terminee
// offers none.
const std::map<std::string, std::map<std::string, std::string>> kAllees = {
    {"brouillon", {{"remettre", "remise"}, {"abandonner", "abandonnee"}}},
    {"remise", {{"gagner", "gagnee"}, {"perdre", "perdue"}, {"reprendre", "brouillon"}}},
    {"gagnee", {{"demarrer", "execution"}}},
    {"execution", {{"receptionner", "terminee"}}},
    {"perdue", {{"rouvrir", "brouillon"}}},
    {"abandonnee", {{"rouvrir", "brouillon"}}},
    {"terminee", {}},
};
// Every action name, tried from every status.
const char* const kActions[] = {"remettre",  "abandonner", "gagner",       "perdre",
                                "reprendre", "demarrer",   "receptionner", "rouvrir"};

TEST(Cycle, EveryActionFromEveryStatus) {
  for (const auto& [statut, allees] : kAllees) {
    for (const char* action : kActions) {
      // A fresh bench for each pair, so no attempt sees the state left by another.
      Banc b;
      std::string id = b.demo();
      // The status is forced directly on the workspace, so each status can be tested without
      // running the path that leads to it.
      b.api.espace().changerStatut(id, statut);
      // Snapshot of the four stores' JSON, used to check that a refused action writes nothing.
      std::string avant;
      for (const char* m : {"affaires", "prix", "metre", "versions"})
        avant += b.api.espace().magasin(m).etat().enJson();
      auto allee = allees.find(action);
      bool offerte = allee != allees.end();
      EXPECT_EQ(b.action(id, action), offerte) << statut << " " << action;
      if (!offerte) {
        std::string apres;
        for (const char* m : {"affaires", "prix", "metre", "versions"})
          apres += b.api.espace().magasin(m).etat().enJson();
        EXPECT_EQ(apres, avant) << statut << " " << action;
        continue;
      }
      EXPECT_EQ(b.statut(id), allee->second) << statut << " " << action;
      bool gele = b.api.espace().document("prix", id)["gel"].estObjet();
      // Frozen only by a submission; freed again by going back from remise or perdue.
      EXPECT_EQ(gele, std::string(action) == "remettre") << statut << " " << action;
      // Only remettre records a version; no other move adds one.
      EXPECT_EQ(b.appeler("versions.liste", Valeur::objet({{"affaire", Valeur(id)}})).elements().size(),
                std::string(action) == "remettre" ? 1u : 0u);
    }
  }
  Banc b;
  // An unknown affaire answers false.
  EXPECT_FALSE(b.action("inconnue", "remettre"));
}

TEST(Cycle, StateOffersTheMainActionAndTheWayBack) {
  Banc b;
  std::string id = b.demo();
  Valeur e = b.appeler("cycle.etat", Valeur::objet({{"affaire", Valeur(id)}}));
  // From brouillon, remettre is the main action and freezes prices; abandonner is the other and
  // leaves prices alone.
  EXPECT_EQ(e["actions"].enJson(),
            R"([{"action":"remettre","cible":"remise","principale":true,"prix":"figer"},)"
            R"({"action":"abandonner","cible":"abandonnee","principale":false,"prix":"aucun"}])");
  // A draft has no way back.
  EXPECT_TRUE(e["retour"].estNull());
  b.action(id, "remettre");
  e = b.appeler("cycle.etat", Valeur::objet({{"affaire", Valeur(id)}}));
  EXPECT_EQ(e["retour"]["action"].texte(), "reprendre");
  // depuis holds the fixed clock's time, when the status changed.
  EXPECT_EQ(e["depuis"].texte(), "2026-12-13T09:00:00.000Z");
  // A handed-in affaire is no longer modifiable.
  EXPECT_FALSE(e["modifiable"].booleen());
}

TEST(Cycle, SubmissionFreezesRecordsAVersionAndLocksTheStudy) {
  Banc b;
  std::string id = b.demo();
  Valeur affaire = Valeur::objet({{"affaire", Valeur(id)}});
  // One pricing step and one take-off step to undo.
  b.appeler("prix.operation",
            Valeur::objet({{"affaire", Valeur(id)},
                           {"operation", Valeur("fixerK")},
                           {"arguments", Valeur::depuisJson(R"({"champ":"benefice","valeur":"12"})")}}));
  b.appeler(
      "metre.appliquer",
      Valeur::objet({{"affaire", Valeur(id)}, {"operation", Valeur("ajouterLot")}, {"arguments", Valeur::objet()}}));
  // The total after the pricing change, which version 1 must record.
  std::string total(b.appeler("prix.totaux", affaire)["totalHt"].texte());

  ASSERT_TRUE(b.action(id, "remettre"));
  Valeur versions = b.appeler("versions.liste", affaire);
  ASSERT_EQ(versions.elements().size(), 1u);
  Valeur v1 = versions.elements()[0];
  // Versions are numbered from 1 and carry the demo affaire's currency and decimals.
  EXPECT_EQ(v1["numero"].enJson(), "1");
  EXPECT_EQ(v1["totalHt"].texte(), total);
  EXPECT_EQ(v1["devise"].texte(), "XOF");
  EXPECT_EQ(v1["decimales"].enJson(), "0");
  EXPECT_FALSE(v1["lignes"].elements().empty());
  // After submission the pricing history shows 0 past steps, while the take-off history still
  // shows some.
  EXPECT_EQ(
      b.appeler("historique", Valeur::objet({{"magasin", Valeur("prix")}, {"affaire", Valeur(id)}}))["passe"].enJson(),
      "0");
  EXPECT_NE(
      b.appeler("historique", Valeur::objet({{"magasin", Valeur("metre")}, {"affaire", Valeur(id)}}))["passe"].enJson(),
      "0");
  // Locked: neither a change nor an undo goes through.
  EXPECT_FALSE(b.appeler("annuler", Valeur::objet({{"magasin", Valeur("metre")}, {"affaire", Valeur(id)}})).booleen());
  EXPECT_FALSE(b.appeler("metre.appliquer", Valeur::objet({{"affaire", Valeur(id)},
                                                           {"operation", Valeur("ajouterLot")},
                                                           {"arguments", Valeur::objet()}}))["applique"]
                   .booleen());

  // Frozen prices do not follow the library; released ones do.
  b.hausse(id, "10");
  // Against version 1, the frozen prices still give a zero difference, with every line identique.
  Valeur c = b.comparer(id, Valeur::entier(1), Valeur());
  EXPECT_EQ(c["ecart"].texte(), "0");
  for (const Valeur& l : c["lignes"].elements()) EXPECT_EQ(l["statut"].texte(), "identique");
  // Taking the quote back releases the freeze, so the library rise now reaches the prices.
  ASSERT_TRUE(b.action(id, "reprendre"));
  EXPECT_FALSE(b.api.espace().document("prix", id)["gel"].estObjet());
  c = b.comparer(id, Valeur::entier(1), Valeur());
  EXPECT_NE(c["ecart"].texte(), "0");
  // A rise gives a positive difference: the text does not start with a minus.
  EXPECT_NE(c["ecart"].texte()[0], '-') << c["ecart"].texte();

  ASSERT_TRUE(b.action(id, "remettre"));
  versions = b.appeler("versions.liste", affaire);
  ASSERT_EQ(versions.elements().size(), 2u);
  EXPECT_EQ(versions.elements()[1]["numero"].enJson(), "2");
  // A second submission appends version 2 and leaves version 1 unchanged.
  EXPECT_EQ(versions.elements()[0].enJson(), v1.enJson());
  c = b.comparer(id, Valeur::entier(1), Valeur::entier(2));
  EXPECT_EQ(c["totalA"].texte(), total);
  EXPECT_EQ(c["totalB"].texte(), versions.elements()[1]["totalHt"].texte());
}

TEST(Cycle, ASubmissionWithoutComputableBillRecordsAnEmptyVersion) {
  Banc b;
  std::string id(
      b.appeler("affaires.creer", Valeur::depuisJson(R"({"champs":{"nom":"Vide","devise":"XAF"}})")).texte());
  // An affaire with no take-off reports its bill as absent, with no total.
  Valeur conf = b.appeler("cycle.confirmation", Valeur::objet({{"affaire", Valeur(id)}}));
  EXPECT_EQ(conf["dqe"].texte(), "absent");
  EXPECT_TRUE(conf["totalHt"].estNull());
  // Handing in still works: the version has a total of 0, the affaire's own currency and no lines.
  ASSERT_TRUE(b.action(id, "remettre"));
  Valeur v = b.appeler("versions.liste", Valeur::objet({{"affaire", Valeur(id)}})).elements()[0];
  EXPECT_EQ(v["totalHt"].texte(), "0");
  EXPECT_EQ(v["devise"].texte(), "XAF");
  EXPECT_TRUE(v["lignes"].elements().empty());

  // A negative quantity stops the bill: the confirmation says so, the version is empty.
  std::string autre(b.appeler("affaires.creer", Valeur::depuisJson(R"({"champs":{"nom":"Négatif"}})")).texte());
  // A root poste with quantity -2 and a direct cost of 5 makes the bill incalculable.
  b.api.espace().initialiserMetre(autre, test::poste(metreVide(), "P", std::string(kRacine), "u", "-2"));
  b.api.espace().appliquer("prix", autre, [](const Valeur& p) {
    return modifierTarification(p, "P", Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("5")}}));
  });
  conf = b.appeler("cycle.confirmation", Valeur::objet({{"affaire", Valeur(autre)}}));
  EXPECT_EQ(conf["dqe"].texte(), "incalculable");
  // The first point names the negative quantity by its diagnostic code.
  EXPECT_EQ(conf["points"]["liste"].elements()[0]["diagnostics"].elements()[0]["code"].texte(), "quantite_negative");
  ASSERT_TRUE(b.action(autre, "remettre"));
  v = b.appeler("versions.liste", Valeur::objet({{"affaire", Valeur(autre)}})).elements()[0];
  EXPECT_EQ(v["totalHt"].texte(), "0");
  EXPECT_TRUE(v["lignes"].elements().empty());
}

TEST(Cycle, PointsToCheckListTheFirstPostesInOrderAndCountTheRest) {
  Banc b;
  std::string id(b.appeler("affaires.creer", Valeur::depuisJson(R"({"champs":{"nom":"Quinze"}})")).texte());
  Valeur metre = metreVide();
  // Fifteen root postes, P1 to P15, with unit u and no quantity given.
  for (int i = 1; i <= 15; ++i) metre = test::poste(metre, "P" + std::to_string(i), std::string(kRacine), "u");
  b.api.espace().initialiserMetre(id, metre);
  // maximum caps the listed postes and autres counts the rest: 12 lists 12 and leaves 3, 8 leaves
  // 7, and 20 lists all 15 and leaves 0.
  for (auto [maximum, lignes, autres] : {std::tuple{12, 12u, "3"}, {8, 8u, "7"}, {20, 15u, "0"}}) {
    Valeur p =
        b.appeler("cycle.points", Valeur::objet({{"affaire", Valeur(id)}, {"maximum", Valeur::entier(maximum)}}));
    EXPECT_EQ(p["postes"].enJson(), "15");
    ASSERT_EQ(p["liste"].elements().size(), lignes);
    EXPECT_EQ(p["autres"].enJson(), autres);
    const Valeur& premier = p["liste"].elements()[0];
    EXPECT_EQ(premier["code"].texte(), "P1");
    EXPECT_EQ(premier["section"].texte(), "metre");  // quantite_nulle comes first
  }
}

TEST(Cycle, AReadOnlyMemberCannotMoveTheCycle) {
  Banc b;
  std::string id = b.demo();
  // Read-only through synchronization: the cycle action is refused with espace.lectureSeule and
  // the status stays brouillon.
  b.appeler("synchro.demarrer", Valeur::depuisJson(R"({"organisation":"org","lectureSeule":true})"));
  Valeur r = Valeur::depuisJson(b.api.appeler("cycle.executer", R"({"affaire":")" + id + R"(","action":"remettre"})"));
  EXPECT_EQ(r["erreur"]["code"].texte(), "espace.lectureSeule");
  EXPECT_EQ(b.statut(id), "brouillon");
}

}  // namespace
}  // namespace ovrelia

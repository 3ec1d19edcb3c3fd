/*
 * Tests of the workspace: each test builds a Banc whose ports hand the Espace a memory storage, a
 * clock, counted ids and a message journal, then drives it through changes, undo and redo, status
 * locks, loading, deletion, the one-time purge, storage failures and writes kept out of the
 * history. The only state shared between two Espace instances is the Banc's storage, so a second
 * Espace built over the same Banc shows what the first one wrote. The ports are built before the
 * Espace because it is constructed from them.
 */
#include "workspace/espace.hpp"
#include "takeoff/metre.hpp"
#include "workspace/registre.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// A workspace over a memory storage, with a clock that moves one millisecond
// per reading and numbered ids.
struct Banc {
  StockageMemoire stockage;
  // Counts clock readings; each call to maintenant takes the next millisecond, so two readings
  // never give the same text within an hour.
  long long ms = 0;
  int ids = 0;
  std::vector<std::string> journal;

  Ports ports() {
    Ports p;
    p.stockage = &stockage;
    p.maintenant = [this] {
      char buf[32];
      long long t = ms++;
      // Splits the count into minutes, seconds and milliseconds under a fixed hour, e.g. t = 61001
      // gives minute 1, second 1, millisecond 1, that is "2026-12-13T10:01:01.001Z".
      std::snprintf(buf, sizeof buf, "2026-12-13T10:%02lld:%02lld.%03lldZ", (t / 60000) % 60, (t / 1000) % 60,
                    t % 1000);
      return std::string(buf);
    };
    // Pre-increment, so the first id is "id-1"; the resources test expects that id for the library
    // made at construction.
    p.nouvelId = [this] { return "id-" + std::to_string(++ids); };
    p.journal = [this](const std::string& m) { journal.push_back(m); };
    return p;
  }
};

// Wraps ajouterLot as a Transformation that keeps only the new take-off; each application adds one
// lot whose id comes from gen.
Transformation ajoutLot(const GenerateurId& gen) {
  return [gen](const Valeur& m) { return ajouterLot(m, std::nullopt, gen).metre; };
}

TEST(Espace, HistoryKeepsTheLastHundredStepsAndRedoIsClearedByAChange) {
  Banc b;
  Espace e(b.ports());
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("Lycée")}}));
  int n = 0;
  GenerateurId gen = [&n] { return "n" + std::to_string(++n); };
  // 101 recorded changes against a history capped at 100 past steps, so the oldest one is dropped.
  for (int i = 0; i < 101; ++i) ASSERT_TRUE(e.appliquer("metre", a, ajoutLot(gen)));
  EXPECT_EQ(e.historique("metre", a)->passe.size(), 100u);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(e.annuler("metre", a));
  // The 101st undo fails because the step from the first change was dropped, which is why one lot
  // remains.
  EXPECT_FALSE(e.annuler("metre", a));
  // Back to the take-off as it was after the first change, not before it.
  EXPECT_EQ(enfantsDe(e.document("metre", a), kRacine).size(), 1u);

  ASSERT_TRUE(e.retablir("metre", a));
  EXPECT_EQ(enfantsDe(e.document("metre", a), kRacine).size(), 2u);
  // One redo moved one of the 100 undone steps back, leaving 99 in futur.
  EXPECT_EQ(e.historique("metre", a)->futur.size(), 99u);
  // A new change after undo discards every redo step.
  ASSERT_TRUE(e.appliquer("metre", a, ajoutLot(gen)));
  EXPECT_TRUE(e.historique("metre", a)->futur.empty());
  EXPECT_FALSE(e.retablir("metre", a));
}

TEST(Espace, IdentityChangeRecordsNothingAndTouchesNothing) {
  Banc b;
  Espace e(b.ports());
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("A")}}));
  int n = 0;
  GenerateurId gen = [&n] { return "n" + std::to_string(++n); };
  e.appliquer("metre", a, ajoutLot(gen));
  e.annuler("metre", a);
  std::string modifie(texteDe(*affaireDe(e.registre(), a), "modifieLe"));
  int ecritures = b.stockage.ecritures();
  // Moving an unknown node gives back the same take-off, so appliquer returns false, records no
  // step, leaves futur (one step from the undo above) and modifieLe as they were, and does not
  // write to storage.
  EXPECT_FALSE(e.appliquer("metre", a, [](const Valeur& m) { return deplacer(m, "inconnu", 1); }));
  EXPECT_EQ(e.historique("metre", a)->futur.size(), 1u);
  EXPECT_EQ(texteDe(*affaireDe(e.registre(), a), "modifieLe"), modifie);
  EXPECT_EQ(b.stockage.ecritures(), ecritures);
  // A refused insertion propagates and records no step.
  EXPECT_THROW(e.appliquer("metre", a, [](const Valeur& m) { return inserer(m, nouvelleLigne("x", "racine"), 0); }),
               ErreurMetre);
  // passe is empty since the only step was undone; the throwing change adds nothing to it.
  EXPECT_TRUE(e.historique("metre", a)->passe.empty());
}

TEST(Espace, LockOutsideDraftAndUnknownAffaireIsEditable) {
  Banc b;
  Espace e(b.ports());
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("A")}}));
  int n = 0;
  GenerateurId gen = [&n] { return "n" + std::to_string(++n); };
  e.appliquer("metre", a, ajoutLot(gen));
  e.appliquer("metre", a, ajoutLot(gen));
  e.annuler("metre", a);
  // Moving the affaire to "remise" locks its take-off: change, undo and redo are all refused, the
  // document keeps its value and the history keeps its one past and one future step.
  e.changerStatut(a, "remise");
  Valeur avant = e.document("metre", a);
  EXPECT_FALSE(e.appliquer("metre", a, ajoutLot(gen)));
  EXPECT_FALSE(e.annuler("metre", a));
  EXPECT_FALSE(e.retablir("metre", a));
  EXPECT_TRUE(e.document("metre", a).memeValeur(avant));
  EXPECT_EQ(e.historique("metre", a)->passe.size(), 1u);
  EXPECT_EQ(e.historique("metre", a)->futur.size(), 1u);
  // initialiser ignores the lock but never replaces an existing take-off.
  EXPECT_FALSE(e.initialiserMetre(a, metreVide()));
  // An id absent from the registry is treated as editable, so the change is accepted.
  EXPECT_TRUE(e.appliquer("metre", "pas-dans-le-registre", ajoutLot(gen)));
}

TEST(Espace, RestoresWhatAPreviousInstanceWroteButNoHistory) {
  Banc b;
  std::string a;
  {
    // This instance lives only inside the block; what it wrote is all the next instance can see.
    Espace e(b.ports());
    a = e.creerAffaire(Valeur::objet({{"nom", Valeur("Lycée")}, {"client", Valeur("  ")}}));
    int n = 0;
    e.appliquer("metre", a, ajoutLot([&n] { return "n" + std::to_string(++n); }));
  }
  EXPECT_EQ(b.stockage.contenu()["ovrelia.affaires.prototype"].rfind("{\"state\":{\"affaires\":", 0), 0u);
  Espace e(b.ports());
  EXPECT_EQ(texteDe(*affaireDe(e.registre(), a), "nom"), "Lycée");
  // A client made of blanks is stored as null.
  EXPECT_TRUE((*affaireDe(e.registre(), a))["client"].estNull());
  EXPECT_EQ(enfantsDe(e.document("metre", a), kRacine).size(), 1u);
  // The take-off is restored but not its history, so there is nothing to undo.
  EXPECT_FALSE(e.annuler("metre", a));
}

TEST(Espace, LoadingRules) {
  struct Case {
    const char* cle;
    const char* stocke;
    const char* magasin;
    const char* attendu;
  };
  const Case cases[] = {
      // Not JSON, or another version: defaults.
      {"ovrelia.metre.prototype", "{pas du json", "metre", R"({"metres":{}})"},
      {"ovrelia.metre.prototype", R"({"state":{"metres":{"a":{}}},"version":1})", "metre", R"({"metres":{}})"},
      // Registry: only listed ids with a record and a name stay in ordre; records stay.
      {"ovrelia.affaires.prototype",
       R"({"state":{"affaires":{"a":{"nom":"A"},"b":{"nom":""},"c":{}},"ordre":["a","b","c","x",3]},"version":0})",
       "affaires", R"({"affaires":{"a":{"nom":"A"},"b":{"nom":""},"c":{}},"ordre":["a"]})"},
      {"ovrelia.affaires.prototype", R"({"state":{"affaires":[],"ordre":[]},"version":0})", "affaires",
       R"({"affaires":{},"ordre":[]})"},
      // Prices: older records get the members they lack.
      {"ovrelia.prix.prototype", R"({"state":{"projets":{"a":{"postes":{"p":{}}}}},"version":0})", "prix",
       R"({"projets":{"a":{"beneficeLots":{},"k":{},"kParNature":{},"postes":{"p":{}}}}})"},
      // Tabs without a text title are dropped.
      {"ovrelia.onglets",
       R"({"state":{"onglets":[{"id":"a","titre":"A"},{"id":"b"},{"id":"c","titre":3},"x"]},"version":0})", "onglets",
       R"({"onglets":[{"id":"a","titre":"A"}]})"},
  };
  // A fresh Banc per case, so no case sees another case's stored text.
  for (const Case& c : cases) {
    Banc b;
    b.stockage.contenu()[c.cle] = c.stocke;
    Espace e(b.ports());
    // Each store is loaded from its raw key alone and compared as JSON; an unreadable or
    // wrong-version text yields the store's defaults.
    EXPECT_EQ(e.magasin(c.magasin).etat().enJson(), c.attendu) << c.stocke;
  }
}

TEST(Espace, SettingsLoadOverTheirDefaults) {
  Banc b;
  b.stockage.contenu()["ovrelia.parametres.prototype"] =
      R"({"state":{"k":{"benefice":"-2"},"tva":19,"devise":"EUR","entreprise":"x"},"version":0})";
  Espace e(b.ports());
  const Valeur& p = e.magasin("parametres").etat();
  // A text value present in storage wins over its default.
  EXPECT_EQ(p["k"]["benefice"].texte(), "-2");
  // Members missing from the stored k are filled from the defaults.
  EXPECT_EQ(p["k"]["fraisGeneraux"].texte(), "12");
  // The stored tva is a number, not text, so the default "18" is kept.
  EXPECT_EQ(p["tva"].texte(), "18");  // not text: default
  EXPECT_EQ(p["devise"].texte(), "EUR");
  // The stored entreprise is a string, not an object, so its default members, such as pays "CI",
  // stay.
  EXPECT_EQ(p["entreprise"]["pays"].texte(), "CI");
  EXPECT_EQ(p["diagnostics"]["margeMin"].texte(), "5");
  EXPECT_EQ(p["diagnostics"]["partMainOeuvreMax"].texte(), "80");
}

TEST(Espace, DeletingAnAffaireLeavesSituationsAndCosts) {
  Banc b;
  Espace e(b.ports());
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("A")}}));
  int n = 0;
  e.appliquer("metre", a, ajoutLot([&n] { return "n" + std::to_string(++n); }));
  e.appliquer("prix", a, [](const Valeur& p) { return p.avec("tva", Valeur("20")); });
  e.appliquerSituations(a, [](const Valeur& s) { return s.avec("situations", Valeur::tableau({Valeur::objet()})); });
  e.appliquerCouts(a, [](const Valeur& c) { return c.ajoute(Valeur::objet()); });
  e.ajouterVersion(a, Valeur::objet({{"libelle", Valeur("v")}}));
  e.ajouterVersion(a, Valeur::objet({{"libelle", Valeur("w")}}));
  // Versions are numbered per affaire from 1, so the second one added is "2".
  EXPECT_EQ(e.magasin("versions").etat()["versions"][a].elements()[1]["numero"].texte(), "2");
  e.magasin("onglets").fusionner(
      Valeur::objet({{"onglets", Valeur::tableau({Valeur::objet({{"id", Valeur(a)}, {"titre", Valeur("A")}})})}}));
  // Gives the affaire an assignment and an override in resources so the deletion below must remove
  // both.
  e.appliquerRessources([&](const Valeur& r) {
    return r.avec("affectations", r["affectations"].avec(a, Valeur()))
        .avec("surcharges", r["surcharges"].avec(a, Valeur::objet()));
  });

  // Deletion clears the registry record, take-off, history, prices, versions, the tab whose id is
  // the affaire and its resource entries, but leaves situations and costs in place.
  e.supprimerAffaire(a);
  EXPECT_FALSE(affaireDe(e.registre(), a));
  EXPECT_FALSE(e.magasin("metre").etat()["metres"].contient(a));
  EXPECT_FALSE(e.historique("metre", a));
  EXPECT_FALSE(e.magasin("prix").etat()["projets"].contient(a));
  EXPECT_FALSE(e.magasin("versions").etat()["versions"].contient(a));
  EXPECT_TRUE(e.magasin("onglets").etat()["onglets"].elements().empty());
  EXPECT_FALSE(e.magasin("ressources").etat()["etat"]["affectations"].contient(a));
  EXPECT_FALSE(e.magasin("ressources").etat()["etat"]["surcharges"].contient(a));
  EXPECT_TRUE(e.magasin("situations").etat()["parAffaire"].contient(a));
  EXPECT_TRUE(e.magasin("couts").etat()["couts"].contient(a));
}

TEST(Espace, PurgeRunsOnce) {
  Banc b;
  const std::string purgee = "9f4e2d1c-3b5a-4e7f-8a9c-0d1e2f3a4b52";
  // A registry with one affaire under the purged id and one kept affaire "k".
  b.stockage.contenu()["ovrelia.affaires.prototype"] =
      R"({"state":{"affaires":{")" + purgee + R"(":{"id":")" + purgee +
      R"(","nom":"Démo","statut":"brouillon"},"k":{"id":"k","nom":"Gardée","statut":"brouillon"}},"ordre":[")" +
      purgee + R"(","k"]},"version":0})";
  {
    Espace e(b.ports());
    e.purgerUneFois();
    EXPECT_FALSE(affaireDe(e.registre(), purgee));
    EXPECT_TRUE(affaireDe(e.registre(), "k"));
    // The purge marks itself done by writing kClePurge.
    EXPECT_TRUE(b.stockage.contenu().count(kClePurge));
  }
  // Once the key exists nothing is purged again.
  Espace e(b.ports());
  e.creerAffaire(Valeur::objet({{"nom", Valeur("x")}}));
  std::string avant = b.stockage.contenu()["ovrelia.affaires.prototype"];
  // With kClePurge already stored the purge changes nothing, even on a registry that was written
  // since.
  e.purgerUneFois();
  EXPECT_EQ(b.stockage.contenu()["ovrelia.affaires.prototype"], avant);
}

TEST(Espace, StorageFailuresKeepTheStateInMemory) {
  Banc b;
  Espace e(b.ports());
  // With the storage full, the creation still succeeds in memory, nothing reaches the stored
  // registry and the failure goes to the journal.
  b.stockage.simulerPlein(true);
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("A")}}));
  EXPECT_TRUE(affaireDe(e.registre(), a));
  EXPECT_FALSE(b.stockage.contenu().count("ovrelia.affaires.prototype"));
  EXPECT_FALSE(b.journal.empty());
  b.stockage.simulerPlein(false);
  // Once there is room again, the next change writes the whole registry, including the name just
  // set.
  e.modifierAffaire(a, Valeur::objet({{"nom", Valeur("B")}}));
  EXPECT_NE(b.stockage.contenu()["ovrelia.affaires.prototype"].find("\"nom\":\"B\""), std::string::npos);

  Banc sans;
  // With no storage at all, creation and the purge are still expected to run; the test only checks
  // that nothing throws and the affaire is held in memory.
  sans.stockage.simulerIndisponible();
  Espace m(sans.ports());
  std::string x = m.creerAffaire(Valeur::objet({{"nom", Valeur("X")}}));
  EXPECT_TRUE(affaireDe(m.registre(), x));
  m.purgerUneFois();
}

TEST(Espace, ResourcesHistoryAndTemplates) {
  Banc b;
  Espace e(b.ports());
  // An identity change returns false and records no step.
  EXPECT_FALSE(e.appliquerRessources([](const Valeur& r) { return r; }));
  EXPECT_TRUE(e.appliquerRessources([](const Valeur& r) { return r.avec("bibliothequeActive", Valeur("b1")); }));
  EXPECT_TRUE(e.annulerRessources());
  // Undo goes back to the library made at construction, whose id is the first one the Banc handed
  // out.
  EXPECT_EQ(e.magasin("ressources").etat()["etat"]["bibliothequeActive"].texte(), "id-1");
  EXPECT_TRUE(e.retablirRessources());
  // Only one step was recorded, so the second redo fails.
  EXPECT_FALSE(e.retablirRessources());

  e.ajouterModele(Valeur::objet({{"id", Valeur("m1")}, {"nom", Valeur("Ecole")}}));
  e.ajouterModele(Valeur::objet({{"id", Valeur("m2")}, {"nom", Valeur("Dispensaire")}}));
  // Removing m1 leaves m2 in the order it was added.
  e.supprimerModele("m1");
  EXPECT_EQ(e.magasin("modeles").etat().enJson(), R"({"modeles":[{"id":"m2","nom":"Dispensaire"}]})");
}

}  // namespace
}  // namespace ovrelia

namespace ovrelia {
namespace {

TEST(Espace, FirstStartHoldsOneLibraryKeptFromThatStartOn) {
  Banc b;
  Ports p = b.ports();
  // Names the library the Espace creates when the resources store starts empty.
  p.nomBibliothequeParDefaut = "Main library";
  std::string id;
  {
    Espace e(p);
    const Valeur& etat = e.magasin("ressources").etat()["etat"];
    ASSERT_EQ(etat["ordreBibliotheques"].elements().size(), 1u);
    id = etat["ordreBibliotheques"].elements()[0].texte();
    EXPECT_EQ(etat["bibliothequeActive"].texte(), id);
    // The new library has XOF, period 2026, an empty zone and no prices, and is made active; no
    // resources or works exist yet.
    EXPECT_EQ(etat["bibliotheques"][id].enJson(),
              R"({"devise":"XOF","id":")" + id + R"(","nom":"Main library","periode":"2026","prix":{},"zone":""})");
    EXPECT_TRUE(etat["ressources"].noms().empty());
    EXPECT_TRUE(etat["ouvrages"].noms().empty());
  }
  // Written at that first start: the next start finds the same library.
  ASSERT_TRUE(b.stockage.contenu().contains("ovrelia.ressources.prototype"));
  // The second start reads the stored library instead of making another, so the active id and the
  // library list are unchanged.
  Espace suivant(b.ports());
  EXPECT_EQ(suivant.magasin("ressources").etat()["etat"]["bibliothequeActive"].texte(), id);
  EXPECT_EQ(suivant.magasin("ressources").etat()["etat"]["bibliotheques"].noms(), std::vector<std::string>{id});
}

TEST(Espace, ChangesOutsideTheHistoryStayThroughUndoAndRedo) {
  Banc b;
  Espace e(b.ports());
  // Resources: an assignment written while creating an affaire, between two undoable steps.
  e.appliquerRessources([](const Valeur& r) { return r.avec("bibliothequeActive", Valeur("b1")); });
  e.appliquerRessources([](const Valeur& r) { return r.avec("bibliothequeActive", Valeur("b2")); });
  ASSERT_TRUE(e.annulerRessources());
  auto attribuer = [](const Valeur& r) { return r.avec("affectations", r["affectations"].avec("a1", Valeur("lib"))); };
  // Writes outside the history: the first call changes the state, the identical second call
  // returns false, and only one history step exists.
  EXPECT_TRUE(e.ecrireRessourcesHorsHistorique(attribuer));
  EXPECT_FALSE(e.ecrireRessourcesHorsHistorique(attribuer));
  EXPECT_EQ(e.historiqueRessources().passe.size(), 1u);
  // Undo then two redos, each checked through a member pointer; the assignment survives every one
  // of them, and the active library ends as "b2".
  for (auto pas : {&Espace::annulerRessources, &Espace::retablirRessources, &Espace::retablirRessources}) {
    ASSERT_TRUE((e.*pas)());
    EXPECT_EQ(e.magasin("ressources").etat()["etat"]["affectations"]["a1"].texte(), "lib");
  }
  EXPECT_EQ(e.magasin("ressources").etat()["etat"]["bibliothequeActive"].texte(), "b2");

  // An affaire's pricing record: no step is recorded, and undo keeps the value.
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("A")}}));
  auto tva = [](const Valeur& p) { return p.avec("tva", Valeur("18")); };
  EXPECT_TRUE(e.ecrireHorsHistorique("prix", a, tva));
  // A write outside the history creates no history for the pricing record.
  EXPECT_EQ(e.historique("prix", a), nullptr);
  EXPECT_TRUE(e.appliquer("prix", a, [](const Valeur& p) { return p.avec("majorationMateriaux", Valeur("5")); }));
  EXPECT_TRUE(e.annuler("prix", a));
  // Undo removes only the recorded majorationMateriaux change and keeps tva, and a second undo
  // finds no step.
  EXPECT_EQ(e.document("prix", a)["tva"].texte(), "18");
  EXPECT_FALSE(e.annuler("prix", a));
}

}  // namespace
}  // namespace ovrelia

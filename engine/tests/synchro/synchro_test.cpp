/*
 * Drives a Synchro through the bench's in-memory service to check its whole cycle: start and load,
 * sends with their answers, pulls from a cursor, conflicts, read-only roles, failures and
 * sign-out. Each test builds one or more machines that share one service, so a write from one
 * machine reaches the others only through puts and pulls. Backups are read back from a machine's
 * storage by their reason, which names the case that set local content aside. A restart keeps only
 * the storage, which shows what survives between runs.
 */
#include "synchro/synchro.hpp"
#include "api/espace_api.hpp"

#include "banc_synchro.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

using banc::Machine;
using banc::Service;

// Reasons are sorted so that comparisons do not depend on the order of the backup keys in storage.
std::vector<std::string> raisons(Machine& m) {
  std::vector<std::string> out;
  for (const auto& [_, v] : m.sauvegardes()) out.push_back(std::string(v["raison"].texte()));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Synchro, FirstSignInUploadsTheLocalWorkspaceOnlyIntoAnEmptyOrganisation) {
  // With an empty service the local workspace is uploaded as it is; with one that already holds
  // documents, the local content is backed up and replaced by the service's, and nothing is put.
  for (bool serviceVide : {true, false}) {
    SCOPED_TRACE(serviceVide ? "empty organisation" : "organisation with documents");
    Service svc;
    std::string pont;
    if (!serviceVide) {
      Machine autre("b");
      pont = autre.creerAffaire("Pont");
      ASSERT_TRUE(svc.demarrer(autre, "org"));
      svc.envoyer(autre);
    }
    Machine m;
    std::string a = m.creerAffaire("Lycée");
    m.ajouterLot(a);
    m.e().magasin("onglets").fusionner(Valeur::depuisJson(R"({"onglets":[{"id":"m-1","titre":"Lycée"}]})"));
    ASSERT_TRUE(svc.demarrer(m, "org"));
    EXPECT_EQ(m.s().etat(), "enregistre");
    // The start records the organisation in storage, for later starts to compare against.
    EXPECT_EQ(m.stockage.contenu()["ovrelia.cache.organisation"], "org");
    // A machine that never synchronised has no tabs of another organisation to clear.
    EXPECT_EQ(m.e().magasin("onglets").etat()["onglets"].elements().size(), 1u);
    svc.puts.clear();
    svc.envoyer(m);
    if (serviceVide) {
      EXPECT_TRUE(raisons(m).empty());
      EXPECT_EQ(svc.docs.at("metre|" + a).contenu, m.e().document("metre", a));
      EXPECT_EQ(svc.puts.size(), 6u);  // affaire, order, take-off and the three singletons
    } else {
      ASSERT_EQ(raisons(m), std::vector<std::string>{"donnees-locales"});
      Valeur sauvegarde = m.sauvegardes()[0].second["contenu"];
      EXPECT_EQ(enfantsDe(sauvegarde["metre|" + a], kRacine).size(), 1u);
      EXPECT_TRUE(sauvegarde.contient("affaire|" + a));
      EXPECT_EQ(m.e().registre()["ordre"], Valeur::tableau({Valeur(pont)}));
      EXPECT_TRUE(svc.puts.empty());
    }
  }
}

TEST(Synchro, TenEditsMakeOneWriteOfTheTakeOffAndOneOfTheAffaire) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);
  for (int i = 0; i < 10; ++i) m.ajouterLot(a);
  // ecrituresDe opens a send and closes it without answering, so the writes stay pending: ten lots
  // still make a single write per document.
  EXPECT_EQ(Service::ecrituresDe(m), (std::vector<std::string>{"affaire|" + a, "metre|" + a}));
  svc.puts.clear();
  svc.envoyer(m);
  EXPECT_EQ(svc.puts.size(), 2u);
  EXPECT_EQ(svc.docs.at("metre|" + a).contenu, m.e().document("metre", a));
  // The metre was new on the service: it was sent with version 0 and stored as version 1, which is
  // now the known version.
  EXPECT_EQ(m.s().connus().at("metre|" + a).version, 1);
  EXPECT_TRUE(Service::ecrituresDe(m).empty());
  EXPECT_EQ(m.s().etat(), "enregistre");
}

TEST(Synchro, DeletingAnAffaireWritesItsDocumentsAwayOnce) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  std::string b = m.creerAffaire("Pont");
  m.ajouterLot(a);
  m.fixerPrix(a, "1.2");
  m.e().ajouterVersion(a, Valeur::objet({{"nom", Valeur("v1")}}));
  m.e().appliquerSituations(a, [](const Valeur& s) { return s.avec("note", Valeur("x")); });
  m.e().appliquerCouts(a, [](const Valeur& c) { return c.ajoute(Valeur("c")); });
  m.e().appliquerRessources([&](const Valeur& r) {
    return r.avec("affectations", Valeur::objet({{a, Valeur("bib")}, {b, Valeur("bib")}}));
  });
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);

  m.e().supprimerAffaire(a);
  // Deleting a rewrites the order list and removes a's affectation from ressources, then each
  // listed document of a is written as null; couts and situations of a are not in the list, and
  // the service's couts keep their content.
  EXPECT_EQ(Service::ecrituresDe(m),
            (std::vector<std::string>{"affaires-ordre|liste", "ressources|entreprise", "affaire|" + a + " (supprime)",
                                      "metre|" + a + " (supprime)", "prix|" + a + " (supprime)",
                                      "versions|" + a + " (supprime)"}));
  svc.envoyer(m);
  EXPECT_EQ(svc.docs.at("affaires-ordre|liste").contenu, Valeur::tableau({Valeur(b)}));
  EXPECT_FALSE(svc.docs.at("ressources|entreprise").contenu["affectations"].contient(a));
  EXPECT_TRUE(svc.docs.at("metre|" + a).contenu.estNull());
  EXPECT_FALSE(svc.docs.at("couts|" + a).contenu.estNull());
  // Known as deleted and absent here: never sent again, even after a restart.
  EXPECT_TRUE(Service::ecrituresDe(m).empty());
  // Known deletions persist in storage, so after a restart and a load the deleted documents are
  // still not sent.
  m.redemarrer();
  ASSERT_TRUE(svc.demarrer(m, "org"));
  EXPECT_TRUE(Service::ecrituresDe(m).empty());
}

TEST(Synchro, AnOfflineChangeSurvivesARestartAndIsSentUnlessTheServiceMovedOn) {
  // Four cases: odd ones have another machine write three lots in between, the first two get
  // answers as text and the last two as parsed values.
  for (int cas = 0; cas < 4; ++cas) {
    bool ailleurs = cas % 2 == 1;
    SCOPED_TRACE(ailleurs ? "changed elsewhere meanwhile" : "service unchanged");
    Service svc;
    svc.enTexte = cas < 2;  // answers read from their text, or already parsed
    SCOPED_TRACE(svc.enTexte ? "answers as text" : "answers parsed");
    Machine m;
    std::string a = m.creerAffaire("Lycée");
    ASSERT_TRUE(svc.demarrer(m, "org"));
    svc.envoyer(m);

    // With no answer the send ends offline and the change stays pending in storage.
    svc.enPanne = true;
    m.ajouterLot(a);
    svc.envoyer(m);
    EXPECT_EQ(m.s().etat(), "hors_ligne");
    svc.enPanne = false;

    Machine b("b");
    if (ailleurs) {
      ASSERT_TRUE(svc.demarrer(b, "org"));
      b.ajouterLot(a);
      b.ajouterLot(a);
      b.ajouterLot(a);
      svc.envoyer(b);
    }

    // Only the storage survives, and the unsent lot is still in it.
    m.redemarrer();
    EXPECT_EQ(m.nombreDeLots(a), 1u);
    ASSERT_TRUE(svc.demarrer(m, "org"));
    svc.puts.clear();
    svc.envoyer(m);
    if (!ailleurs) {
      EXPECT_TRUE(raisons(m).empty());
      // The service is still at the known versions, so the pending writes go out and the affaire
      // moves from version 1 to 2.
      EXPECT_EQ(svc.puts, (std::vector<std::string>{"affaire|" + a, "metre|" + a}));
      EXPECT_EQ(svc.docs.at("affaire|" + a).version, 2);
      EXPECT_EQ(svc.docs.at("metre|" + a).contenu, m.e().document("metre", a));
    } else {
      // The service moved on, so the load backs up each changed local document as a conflict and
      // takes the service's three lots, leaving nothing to send.
      EXPECT_EQ(raisons(m), (std::vector<std::string>{"conflit affaire|" + a, "conflit metre|" + a}));
      EXPECT_EQ(m.nombreDeLots(a), 3u);
      EXPECT_TRUE(svc.puts.empty());
    }
  }
}

TEST(Synchro, AnUnsentDeletionIsUndoneByTheLoad) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  m.ajouterLot(a);
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);
  m.e().supprimerAffaire(a);
  // The deletion survives the restart in storage but was never sent.
  m.redemarrer();
  EXPECT_FALSE(m.e().registre()["affaires"].contient(a));
  Valeur ressources = m.e().magasin("ressources").etat()["etat"];
  ASSERT_TRUE(svc.demarrer(m, "org"));
  EXPECT_TRUE(m.e().registre()["affaires"].contient(a));
  EXPECT_EQ(m.nombreDeLots(a), 1u);
  EXPECT_TRUE(raisons(m).empty());
  // What did not change keeps its value: nothing to serialise again.
  EXPECT_TRUE(m.e().magasin("ressources").etat()["etat"].memeValeur(ressources));
}

TEST(Synchro, AConflictOnWriteReplacesOnlyTheStoresOfThatType) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);
  Machine b("b");
  ASSERT_TRUE(svc.demarrer(b, "org"));
  b.ajouterLot(a);
  b.ajouterLot(a);
  svc.envoyer(b);

  m.ajouterLot(a);
  m.fixerPrix(a, "1.3");
  m.e().modifierParametres([](const Valeur&) { return Valeur::objet({{"tva", Valeur("19.25")}}); });
  // b moved the metre and the affaire to new versions, so m's writes of both come back as
  // conflicts; prix and parametres, untouched by b, are accepted.
  svc.envoyer(m);
  EXPECT_EQ(m.s().conflits(), 2);  // the affaire record and the take-off
  EXPECT_EQ(raisons(m), (std::vector<std::string>{"conflit affaire|" + a, "conflit metre|" + a}));
  // Conflicted documents take the service's content, so b's two lots replace m's one, while prix
  // and the settings keep m's values.
  EXPECT_EQ(m.nombreDeLots(a), 2u);
  EXPECT_EQ(m.prix(a), "1.3");
  EXPECT_EQ(m.e().magasin("parametres").etat()["tva"].texte(), "19.25");
  EXPECT_EQ(svc.docs.at("prix|" + a).contenu["k"]["global"].texte(), "1.3");
  EXPECT_EQ(svc.docs.at("parametres|entreprise").contenu["tva"].texte(), "19.25");
  EXPECT_EQ(m.s().etat(), "enregistre");
  // The local content that lost is in the backup.
  for (const auto& [_, v] : m.sauvegardes()) {
    if (v["raison"].texte() == "conflit metre|" + a) {
      EXPECT_EQ(enfantsDe(v["contenu"], kRacine).size(), 1u);
    }
  }
  // Now in step with the service.
  EXPECT_TRUE(Service::ecrituresDe(m).empty());
}

TEST(Synchro, ReadOnlyRefusesEditsAndFollowsTheService) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);

  Machine lecteur("l");
  ASSERT_TRUE(svc.demarrer(lecteur, "org", true));
  EXPECT_EQ(lecteur.s().etat(), "lecture_seule");
  EXPECT_FALSE(lecteur.e().estModifiable(a));
  // The workspace refuses the edit, so the take-off keeps no lot and there is nothing to send.
  lecteur.ajouterLot(a);
  EXPECT_EQ(lecteur.nombreDeLots(a), 0u);
  svc.puts.clear();
  svc.envoyer(lecteur);
  EXPECT_TRUE(svc.puts.empty());
  EXPECT_EQ(lecteur.s().etat(), "lecture_seule");

  m.ajouterLot(a);
  m.ajouterLot(a);
  svc.envoyer(m);
  // The pull takes m's two lots without a conflict.
  svc.tirer(lecteur);
  EXPECT_EQ(lecteur.nombreDeLots(a), 2u);
  EXPECT_EQ(lecteur.s().conflits(), 0);
}

// What a reader's stores took while nothing could be sent never leaves the
// machine when the role later allows editing: whether the role changes while
// the page runs or at the next start, the service's content wins and the local
// one is set aside.
TEST(Synchro, EditsMadeReadOnlyAreNeverSentWhenTheRoleChanges) {
  for (bool redemarrage : {false, true}) {
    SCOPED_TRACE(redemarrage ? "role changed between two starts" : "role changed while running");
    Service svc;
    Machine admin;
    std::string a = admin.creerAffaire("Lycée");
    ASSERT_TRUE(svc.demarrer(admin, "org"));
    svc.envoyer(admin);

    Machine membre("l");
    ASSERT_TRUE(svc.demarrer(membre, "org", true));
    // An edit a reader could still type with an earlier version of the application.
    membre.e().fixerLectureSeule(false);
    membre.ajouterLot(a);
    membre.e().fixerLectureSeule(true);
    if (redemarrage) membre.redemarrer();
    svc.puts.clear();
    // Starting again with editing allowed, whether on the running sync or after a restart, backs
    // up the reader's changed documents as read-only and restores the service's content without
    // sending anything.
    ASSERT_TRUE(svc.demarrer(membre, "org", false));
    svc.envoyer(membre);
    EXPECT_TRUE(svc.puts.empty());
    EXPECT_EQ(membre.nombreDeLots(a), 0u);
    EXPECT_EQ(raisons(membre), (std::vector<std::string>{"lecture-seule affaire|" + a, "lecture-seule metre|" + a}));

    // From now on the member's edits are sent as anyone's.
    membre.ajouterLot(a);
    svc.envoyer(membre);
    EXPECT_EQ(svc.puts, (std::vector<std::string>{"affaire|" + a, "metre|" + a}));
  }
}

TEST(Synchro, PullTakesOnlyNewerVersionsAndFollowsTheCursor) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);
  // Nothing changed elsewhere since the load: the cursor follows our own writes,
  // and the next pull brings nothing back.
  EXPECT_EQ(*m.s().cheminTirage(), "/documents?depuis=" + std::to_string(svc.sequence));
  svc.tirer(m);
  // The pull brought no document and is recorded as an empty entry.
  EXPECT_EQ(svc.tirages.back(), "");

  // Another machine wrote in between: the cursor stays, the pull brings both
  // writes, ours known already (nothing taken, no conflict), the other's taken.
  Machine c("c");
  ASSERT_TRUE(svc.demarrer(c, "org"));
  std::string ecole = c.creerAffaire("École");
  svc.envoyer(c);
  m.ajouterLot(a);
  svc.envoyer(m);
  svc.tirer(m);
  EXPECT_NE(svc.tirages.back().find(a), std::string::npos);
  EXPECT_NE(svc.tirages.back().find(ecole), std::string::npos);
  // The order list follows the service, which now holds école after a.
  EXPECT_EQ(m.e().registre()["ordre"], Valeur::tableau({Valeur(a), Valeur(ecole)}));
  EXPECT_EQ(m.nombreDeLots(a), 1u);
  EXPECT_EQ(m.s().conflits(), 0);
  EXPECT_EQ(*m.s().cheminTirage(), "/documents?depuis=" + std::to_string(svc.sequence));

  Machine b("b");
  ASSERT_TRUE(svc.demarrer(b, "org"));
  b.e().supprimerAffaire(a);
  std::string pont = b.creerAffaire("Pont");
  svc.envoyer(b);
  // The pull that applies b's deletion and new affaire writes to storage, as the counter shows.
  int ecritures = m.stockage.ecritures();
  svc.tirer(m);
  EXPECT_GT(m.stockage.ecritures(), ecritures);
  EXPECT_EQ(m.e().registre()["ordre"], Valeur::tableau({Valeur(ecole), Valeur(pont)}));
  EXPECT_EQ(m.s().conflits(), 0);
  EXPECT_TRUE(Service::ecrituresDe(m).empty());
  // The known record in storage holds as many entries as the one in memory.
  EXPECT_EQ(Valeur::depuisJson(m.stockage.contenu()[kCleConnus]).elements().size(), m.s().connus().size());
}

TEST(Synchro, APullBringingBackOurOwnWriteBeforeItsAnswerIsNoConflict) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);
  m.ajouterLot(a);
  // The send is opened and put by hand and the answers are held back, so a pull runs after the
  // service has stored the writes but before the sync learns their new versions.
  std::vector<Ecriture> ecritures = m.s().envoyer();
  std::vector<ReponseService> reponses;
  for (const Ecriture& e : ecritures) reponses.push_back(svc.put(e.id, e.version, e.contenu));
  svc.tirer(m);  // runs while the answers are on their way
  EXPECT_EQ(m.s().conflits(), 0);
  EXPECT_TRUE(raisons(m).empty());
  // Answers that arrive after the pull still apply, and the sync ends saved with nothing left to
  // send.
  for (std::size_t i = 0; i < ecritures.size(); ++i) ASSERT_TRUE(m.s().repondre(ecritures[i].id, reponses[i]));
  m.s().terminerEnvoi(false);
  EXPECT_EQ(m.s().etat(), "enregistre");
  EXPECT_TRUE(Service::ecrituresDe(m).empty());
}

TEST(Synchro, AnswersOfASendDecideTheState) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);

  // One document refused: the others go on, it stays pending, and the state
  // says refused (with the service's code), never saved.
  m.ajouterLot(a);
  svc.statutPour = "affaire|" + a;
  svc.statutRefus = 403;
  svc.corpsRefus = Valeur::objet({{"code", Valeur("quota_depasse")}, {"champ", Valeur("documents")}});
  svc.envoyer(m);
  EXPECT_EQ(m.s().etat(), "refuse");
  EXPECT_EQ(m.s().refus(), "quota_depasse");
  // The metre put went through at version 1, and only the refused affaire stays pending.
  EXPECT_EQ(svc.docs.at("metre|" + a).version, 1);
  EXPECT_EQ(Service::ecrituresDe(m), std::vector<std::string>{"affaire|" + a});
  // A refusal without a code names its status; a send that passes clears it.
  svc.statutRefus = 500;
  svc.corpsRefus = Valeur();
  svc.envoyer(m);
  EXPECT_EQ(m.s().refus(), "statut_500");
  svc.statutPour.clear();
  svc.envoyer(m);
  EXPECT_EQ(m.s().etat(), "enregistre");
  EXPECT_EQ(m.s().refus(), "");

  // Signed out on the service: the send stops, known documents are kept.
  m.ajouterLot(a);
  svc.statutForce = 401;
  // Erasing the known record from storage shows that the failed send writes it back.
  m.stockage.contenu().erase(kCleConnus);
  svc.envoyer(m);
  EXPECT_EQ(m.s().etat(), "erreur");
  EXPECT_TRUE(m.stockage.contenu().contains(kCleConnus));
  // The pull also gets a 401 and returns false, after which the state reads offline.
  EXPECT_FALSE(svc.tirer(m));
  EXPECT_EQ(m.s().etat(), "hors_ligne");
  svc.statutForce = 0;

  // No answer: offline, and the next successful pull asks for a send.
  svc.enPanne = true;
  svc.envoyer(m);
  EXPECT_EQ(m.s().etat(), "hors_ligne");
  svc.enPanne = false;
  // A pull that succeeds after an outage makes planifier ask for a send and moves the state to
  // enregistrement.
  EXPECT_TRUE(svc.tirer(m));
  EXPECT_TRUE(m.s().planifier());
  EXPECT_EQ(m.s().etat(), "enregistrement");
  svc.envoyer(m);
  EXPECT_EQ(m.s().etat(), "enregistre");
  EXPECT_EQ(svc.docs.at("metre|" + a).contenu, m.e().document("metre", a));

  // A send that broke for another reason.
  m.s().terminerEnvoi(true);
  EXPECT_EQ(m.s().etat(), "hors_ligne");
}

TEST(Synchro, AFailedLoadHidesAnotherOrganisationsDocumentsButKeepsOwnOnes) {
  for (bool memeOrganisation : {true, false}) {
    SCOPED_TRACE(memeOrganisation ? "same organisation" : "another organisation");
    Service svc;
    Machine m;
    std::string a = m.creerAffaire("Lycée");
    ASSERT_TRUE(svc.demarrer(m, "org"));
    svc.envoyer(m);
    m.ajouterLot(a);  // not sent yet
    // A last-import entry lets the test see whether a start on another organisation removes it.
    m.stockage.contenu()[kCleDernierImport] = "{}";
    m.redemarrer();
    svc.enPanne = true;
    // The load gets no answer, so demarrer returns false and no send or pull is scheduled.
    EXPECT_FALSE(svc.demarrer(m, memeOrganisation ? "org" : "autre"));
    EXPECT_EQ(m.s().etat(), "hors_ligne");
    EXPECT_FALSE(m.s().planifier());
    EXPECT_FALSE(m.s().cheminTirage());
    if (memeOrganisation) {
      EXPECT_EQ(m.nombreDeLots(a), 1u);
      EXPECT_TRUE(raisons(m).empty());
    } else {
      EXPECT_TRUE(m.e().registre()["affaires"].noms().empty());
      EXPECT_FALSE(m.stockage.contenu().contains(kCleDernierImport));
      // The unsent change is not lost: it is set aside before the stores are emptied.
      ASSERT_EQ(raisons(m), std::vector<std::string>{"donnees-locales"});
      EXPECT_EQ(enfantsDe(m.sauvegardes()[0].second["contenu"]["metre|" + a], kRacine).size(), 1u);
    }
  }
}

TEST(Synchro, SignOutEmptiesTheWorkspaceAndTheNextSignInNeverUploadsIt) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  m.e().appliquerRessources([](const Valeur& r) { return r.avec("bibliothequeActive", Valeur("b")); });
  m.e().magasin("onglets").fusionner(Valeur::depuisJson(R"({"onglets":[{"id":"x","titre":"X"}]})"));
  m.stockage.contenu()[kCleDernierImport] = "{}";
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);

  // Signing out empties the stores, resets ressources and tabs, records aucune as the organisation
  // and removes the known record and the last import.
  m.s().arreter(true);
  EXPECT_EQ(m.s().etat(), "inactif");
  EXPECT_TRUE(m.e().registre()["affaires"].noms().empty());
  EXPECT_TRUE(banc::estPremierDemarrage(m.e().magasin("ressources").etat()["etat"]));
  EXPECT_TRUE(m.e().magasin("onglets").etat()["onglets"].elements().empty());
  EXPECT_EQ(m.stockage.contenu()[kCleOrganisation], "aucune");
  EXPECT_FALSE(m.stockage.contenu().contains(kCleConnus));
  EXPECT_FALSE(m.stockage.contenu().contains(kCleDernierImport));
  EXPECT_FALSE(m.s().planifier());

  Service vide;
  m.creerAffaire("Hors connexion");
  // Unlike a first start, after a sign-out even an empty organisation does not receive local work:
  // the affaire made offline is backed up and the workspace takes the empty service content.
  ASSERT_TRUE(vide.demarrer(m, "org2"));
  vide.envoyer(m);
  EXPECT_EQ(raisons(m), std::vector<std::string>{"donnees-locales"});
  EXPECT_FALSE(vide.docs.contains("affaire|" + a));
  EXPECT_TRUE(m.e().registre()["affaires"].noms().empty());
}

TEST(Synchro, StartingTwiceOrOnAnotherOrganisation) {
  Service svc;
  Machine m;
  ASSERT_TRUE(svc.demarrer(m, "org"));
  // Starting again on the same organisation needs no load but takes the new read-only flag.
  EXPECT_EQ(m.s().demarrer("org", true), Synchro::Suite::Rien);
  EXPECT_TRUE(m.s().lectureSeule());
  // Another organisation makes the page send and stop first; stopping without signing out keeps
  // the stored organisation until the next load.
  EXPECT_EQ(m.s().demarrer("org2", false), Synchro::Suite::Arreter);
  m.s().arreter(false);
  EXPECT_EQ(m.stockage.contenu()[kCleOrganisation], "org");
  EXPECT_EQ(m.s().demarrer("org2", false), Synchro::Suite::Charger);
  EXPECT_EQ(m.s().etat(), "chargement");
  // The answer of an abandoned start is ignored.
  long long ancienne = m.s().session();
  m.s().arreter(false);
  EXPECT_FALSE(m.s().charger(ancienne, svc.get("/documents")));
  EXPECT_EQ(m.s().etat(), "inactif");
}

TEST(Synchro, BackupsMadeInTheSameMillisecondAreAllKept) {
  Service svc;
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  m.ajouterLot(a);
  ASSERT_TRUE(svc.demarrer(m, "org"));
  svc.envoyer(m);
  Machine b("b");
  ASSERT_TRUE(svc.demarrer(b, "org"));
  b.ajouterLot(a);
  svc.envoyer(b);
  m.ajouterLot(a);
  m.ajouterLot(a);
  // With the clock frozen, both conflict backups made by the pull get the same time stamp, and
  // both are still kept.
  m.horlogeFigee = true;
  svc.tirer(m);
  EXPECT_EQ(m.sauvegardes().size(), 2u);
}

TEST(SynchroApi, ThePageDrivesTheSyncWithJson) {
  banc::Machine m;  // only its storage and clock
  EspaceApi api(m.ports(), nullptr);
  Valeur d = api.executer("synchro.demarrer", Valeur::depuisJson(R"({"organisation":"org","lectureSeule":false})"));
  EXPECT_EQ(d["suite"].texte(), "charger");
  EXPECT_EQ(d["chemin"].texte(), "/documents");
  EXPECT_EQ(d["etat"].texte(), "chargement");
  Valeur c = api.executer(
      "synchro.charger",
      Valeur::objet(
          {{"session", d["session"]},
           {"reponse", Valeur::depuisJson(R"({"statut":200,"corps":{"horodatage":"7 8","documents":[]}})")}}));
  EXPECT_TRUE(c["ok"].booleen());
  // The cursor is the service's time stamp kept as text, so its space is percent-encoded in the
  // pull path.
  EXPECT_EQ(api.executer("synchro.tirer", Valeur::objet())["chemin"].texte(), "/documents?depuis=7%208");

  std::string a(api.executer("affaires.creer", Valeur::depuisJson(R"({"champs":{"nom":"Lycée"}})")).texte());
  Valeur e = api.executer("synchro.envoyer", Valeur::objet());
  ASSERT_GE(e["ecritures"].elements().size(), 1u);
  const Valeur& premiere = e["ecritures"].elements()[0];
  EXPECT_EQ(premiere["chemin"].texte(), "/documents/affaire/" + a);
  // A new document is sent with version 0, written as text in the request body.
  EXPECT_EQ(premiere["corps"]["version"].texte(), "0");
  EXPECT_EQ(premiere["corps"]["contenu"]["nom"].texte(), "Lycée");
  // A network failure, given as a text status, tells the page to stop the send, which then ends
  // offline.
  Valeur r = api.executer(
      "synchro.repondre",
      Valeur::objet({{"id", Valeur("affaire|" + a)}, {"reponse", Valeur::objet({{"statut", Valeur("reseau")}})}}));
  EXPECT_FALSE(r["continuer"].booleen());
  EXPECT_EQ(api.executer("synchro.terminerEnvoi", Valeur::objet())["etat"].texte(), "hors_ligne");

  // Malformed answers are refused as bad arguments, not taken as success.
  std::string refus = api.appeler("synchro.repondre", R"({"id":"x","reponse":{"statut":"200"}})");
  EXPECT_NE(refus.find("ArgumentInvalide"), std::string::npos);
  // An unknown command is refused the same way.
  EXPECT_NE(api.appeler("synchro.inconnue", "{}").find("ArgumentInvalide"), std::string::npos);
}

}  // namespace
}  // namespace ovrelia

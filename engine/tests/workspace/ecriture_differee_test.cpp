// Deferred writes: a burst of changes is written once, from the state of the
// moment of writing; a failed write stays waiting; the sync's keys are never
// written ahead of the stores they describe.
#include "synchro/synchro.hpp"
#include "takeoff/metre.hpp"
#include "workspace/espace.hpp"
#include "workspace/registre.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

constexpr const char* kCleMetre = "ovrelia.metre.prototype";
constexpr const char* kCleRegistre = "ovrelia.affaires.prototype";

// A memory storage that counts writes per key and records, for each write,
// what the take-off key held at that moment.
struct StockageTrace : StockageMemoire {
  std::map<std::string, int> parCle;
  std::map<std::string, std::string> metreQuandEcrit;
  bool ecrire(const std::string& cle, const std::string& valeur) override {
    if (!StockageMemoire::ecrire(cle, valeur)) return false;
    ++parCle[cle];
    metreQuandEcrit[cle] = contenu().count(kCleMetre) ? contenu()[kCleMetre] : "";
    return true;
  }
};

struct Banc {
  StockageTrace stockage;
  int ids = 0;
  std::vector<std::string> journal;

  Ports ports(bool differer = true) {
    Ports p;
    p.stockage = &stockage;
    p.maintenant = [] { return std::string("2026-12-13T10:00:00.000Z"); };
    p.nouvelId = [this] { return "id-" + std::to_string(++ids); };
    p.journal = [this](const std::string& m) { journal.push_back(m); };
    p.ecritureDifferee = differer;
    return p;
  }
};

// Names the take-off's single lot (adding it the first time).
Transformation nommerLot(std::string nom) {
  return [nom](const Valeur& m) {
    Valeur metre = m;
    std::string lot;
    metre["noeuds"].pourChaqueMembre([&](const std::string& id, const Valeur& n) {
      if (texteDe(n, "type") == "lot") lot = id;
    });
    if (lot.empty()) {
      lot = "lot-1";
      metre = ajouterLot(metre, std::nullopt, [] { return std::string("lot-1"); }).metre;
    }
    return metre.avec("noeuds", metre["noeuds"].avec(lot, metre["noeuds"][lot].avec("designation", Valeur(nom))));
  };
}

bool contient(const std::string& texte, const std::string& morceau) { return texte.find(morceau) != std::string::npos; }

TEST(EcritureDifferee, ABurstOfChangesIsWrittenOnceWithTheLatestState) {
  Banc b;
  Espace e(b.ports());
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("Lycée")}}));
  for (const char* nom : {"Gros œuvre", "Charpente", "Toiture"}) e.appliquer("metre", a, nommerLot(nom));
  ASSERT_TRUE(e.annuler("metre", a));  // back to "Charpente"
  EXPECT_TRUE(b.stockage.parCle.empty()) << "nothing is written before the host asks";
  EXPECT_TRUE(e.magasin("metre").enAttente());

  EXPECT_TRUE(e.ecrireEnAttente());
  EXPECT_EQ(b.stockage.parCle[kCleMetre], 1);
  EXPECT_EQ(b.stockage.parCle[kCleRegistre], 1);
  const std::string ecrit = b.stockage.contenu()[kCleMetre];
  EXPECT_TRUE(contient(ecrit, "Charpente") && !contient(ecrit, "Toiture")) << ecrit;

  // Nothing waits any more: a second call writes nothing; the text restores the same state.
  EXPECT_TRUE(e.ecrireEnAttente());
  EXPECT_EQ(b.stockage.parCle[kCleMetre], 1);
  Espace relu(b.ports());
  EXPECT_EQ(relu.document("metre", a).enJson(), e.document("metre", a).enJson());
}

TEST(EcritureDifferee, AFailedWriteKeepsTheChangeAndIsTriedAgain) {
  Banc b;
  Espace e(b.ports());
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("Pont")}}));
  e.appliquer("metre", a, nommerLot("Fondations"));
  ASSERT_TRUE(e.ecrireEnAttente());
  b.stockage.simulerPlein(true);
  e.appliquer("metre", a, nommerLot("Culées"));
  EXPECT_FALSE(e.ecrireEnAttente());
  EXPECT_FALSE(b.journal.empty());
  EXPECT_TRUE(contient(b.stockage.contenu()[kCleMetre], "Fondations")) << "the stored value keeps its content";
  EXPECT_TRUE(e.magasin("metre").enAttente());
  EXPECT_TRUE(contient(e.document("metre", a).enJson(), "Culées")) << "the change stays in memory";

  // Once the storage has room again, the next call writes it with no new change.
  b.stockage.simulerPlein(false);
  EXPECT_TRUE(e.ecrireEnAttente());
  EXPECT_TRUE(contient(b.stockage.contenu()[kCleMetre], "Culées"));
  EXPECT_FALSE(e.magasin("metre").enAttente());
}

TEST(EcritureDifferee, WritesThroughWhenNotDeferred) {
  Banc b;
  Espace e(b.ports(false));
  std::string a = e.creerAffaire(Valeur::objet({{"nom", Valeur("Dalot")}}));
  e.appliquer("metre", a, nommerLot("Terrassement"));
  e.appliquer("metre", a, nommerLot("Béton"));
  EXPECT_EQ(b.stockage.parCle[kCleMetre], 2);
  EXPECT_TRUE(contient(b.stockage.contenu()[kCleMetre], "Béton"));
  EXPECT_FALSE(e.magasin("metre").enAttente());
}

// Sign-out empties the stores and marks the cache "aucune"; the purge deletes
// its affaires and then marks itself done. Either way the stores reach the
// storage first, so no old content can outlive the key that says it is gone.
TEST(EcritureDifferee, KeysOfTheSyncAndThePurgeFollowTheStores) {
  struct Cas {
    const char* nom;
    const char* cle;  // the key whose write must find the take-off already emptied
    std::function<void(Espace&)> faire;
  };
  const std::string purgee = "9f4e2d1c-3b5a-4e7f-8a9c-0d1e2f3a4b52";
  const Cas cas[] = {
      {"sign-out", kCleOrganisation, [](Espace& e) { Synchro(e).arreter(true); }},
      {"purge", kClePurge, [](Espace& e) { e.purgerUneFois(); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Banc b;
    b.stockage.contenu()[kCleRegistre] = R"({"state":{"affaires":{")" + purgee + R"(":{"id":")" + purgee +
                                         R"(","nom":"Démo","statut":"brouillon"}},"ordre":[")" + purgee +
                                         R"("]},"version":0})";
    Espace e(b.ports());
    e.appliquer("metre", purgee, nommerLot("Secret de chantier"));
    c.faire(e);
    ASSERT_EQ(b.stockage.parCle[c.cle], 1);
    EXPECT_FALSE(contient(b.stockage.metreQuandEcrit[c.cle], "Secret de chantier"))
        << b.stockage.metreQuandEcrit[c.cle];
    EXPECT_FALSE(contient(b.stockage.contenu()[kCleRegistre], purgee));
    // Nothing left waiting could bring the content back.
    EXPECT_TRUE(e.ecrireEnAttente());
    EXPECT_FALSE(contient(b.stockage.contenu()[kCleMetre], "Secret de chantier"));
  }
}

}  // namespace
}  // namespace ovrelia

/*
 * Checks the pieces the sync builds on, each apart from a running sync: the canonical text used as
 * a document's fingerprint, the stored record of known versions and how leniently it is read, the
 * split of identifiers into type and key and their request paths, the export of every store as
 * documents and their import back under each store's rules, and the choice of writes by comparing
 * local documents with known ones. The bench machine only supplies a workspace with its storage,
 * clock and identifiers.
 */
#include "synchro/documents.hpp"
#include "synchro/connus.hpp"
#include "synchro/ecritures.hpp"
#include "synchro/empreinte.hpp"
#include "workspace/parametres.hpp"

#include "banc_synchro.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

using banc::Machine;

// Each case pairs input JSON with the expected canonical text: names in every object are reordered
// at any depth, string escapes come out as written, and a number such as 1.50 keeps its digits, so
// equal values give equal fingerprints whatever order their members were built in.
TEST(Empreinte, CanonicalTextSortsNamesByUtf16CodeUnits) {
  struct Cas {
    const char* json;
    const char* attendu;
  };
  const Cas cas[] = {
      {"null", "null"},
      {R"({"b":[1,{"d":null,"c":"x"}],"a":true})", R"({"a":true,"b":[1,{"c":"x","d":null}]})"},
      {R"({"t":"a\"b\\c\n\u0001é"})", R"({"t":"a\"b\\c\n\u0001é"})"},
      // U+1F600 is a surrogate pair (D83D DE00) and sorts before U+E000 in
      // UTF-16, although its UTF-8 bytes sort after.
      {"{\"\xEE\x80\x80\":1,\"\xF0\x9F\x98\x80\":2,\"a\":3}", "{\"a\":3,\"\xF0\x9F\x98\x80\":2,\"\xEE\x80\x80\":1}"},
      {"[{\"\xEF\xBF\xBF\":{\"\xF0\x90\x80\x80\":0,\"\xEE\x80\x80\":1}}]",
       "[{\"\xEF\xBF\xBF\":{\"\xF0\x90\x80\x80\":0,\"\xEE\x80\x80\":1}}]"},
      // A character beyond U+FFFF in a value only: same text as written.
      {"{\"z\":\"\xF0\x9F\x98\x80\",\"y\":1.50}", "{\"y\":1.50,\"z\":\"\xF0\x9F\x98\x80\"}"},
  };
  for (const Cas& c : cas) EXPECT_EQ(empreinteDocument(Valeur::depuisJson(c.json)), c.attendu) << c.json;
  // An empty value prints as null, the same text as a parsed null.
  EXPECT_EQ(empreinteDocument(Valeur()), "null");
}

// The known record maps an identifier to a version and a fingerprint; it is written as an array of
// pairs in identifier order.
TEST(Connus, RoundTripAndUnreadableEntries) {
  Connus c{{"metre|a", {3, R"({"x":1})"}}, {"affaire|a", {0, "null"}}};
  EXPECT_EQ(connusDepuisJson(connusEnJson(c)).size(), 2u);
  EXPECT_EQ(connusDepuisJson(connusEnJson(c)).at("metre|a").empreinte, R"({"x":1})");
  EXPECT_EQ(connusEnJson(c),
            R"([["affaire|a",{"version":0,"empreinte":"null"}],["metre|a",{"version":3,"empreinte":"{\"x\":1}"}]])");
  // Reading never yields a partial record: text that is not JSON, or an array cut short, gives an
  // empty one.
  EXPECT_TRUE(connusDepuisJson("pas du json").empty());
  EXPECT_TRUE(connusDepuisJson(R"([["a|1",{"version":2,"empreinte":"1"}],["b|1",)").empty());  // cut short
  // The entry with a third element is dropped whole, while escapes in the key and in the
  // fingerprint are decoded, so exactly one entry remains.
  Connus echappes = connusDepuisJson(
      R"([["a\u00e9|1",{"empreinte":"{\"t\":\"\\\"\"}","version":4}],["c|1",{"version":1,"empreinte":"1"},3]])");
  ASSERT_EQ(echappes.size(), 1u);
  EXPECT_EQ(echappes.at("a\xC3\xA9|1").empreinte, R"({"t":"\""})");
  // Entries with a negative version, no fingerprint or a non-text identifier, and items that are
  // not pairs, are skipped one by one; the sound entry before them is kept.
  Connus lus = connusDepuisJson(R"([["a|1",{"version":2,"empreinte":"1"}],["b|1",{"version":-1,"empreinte":"1"}],)"
                                R"(["c|1",{"version":1}],[1,{"version":1,"empreinte":"1"}],"x"])");
  ASSERT_EQ(lus.size(), 1u);
  EXPECT_EQ(lus.at("a|1").version, 2);
}

// Only the first bar separates, so a key may itself contain bars; an identifier without a bar has
// an empty key.
TEST(Documents, IdentifiersSplitAtTheFirstBar) {
  EXPECT_EQ(typeEtCle("metre|a|b").first, "metre");
  EXPECT_EQ(typeEtCle("metre|a|b").second, "a|b");
  EXPECT_EQ(typeEtCle("seul").second, "");
  EXPECT_EQ(cheminDocument("affaires-ordre|liste"), "/documents/affaires-ordre/liste");
  // The key is percent-encoded byte by byte, slash and question mark included, so it stays a
  // single path segment.
  EXPECT_EQ(cheminDocument("metre|a b/é?"), "/documents/metre/a%20b%2F%C3%A9%3F");
}

TEST(Documents, EveryStoreGivesItsDocumentsAndTakesThemBack) {
  Machine m;
  std::string a = m.creerAffaire("Lycée");
  std::string b = m.creerAffaire("Dispensaire");
  m.ajouterLot(a);
  m.fixerPrix(a, "1.2");
  m.e().ajouterVersion(a, Valeur::objet({{"nom", Valeur("v")}}));
  m.e().appliquerSituations(b, [](const Valeur& s) { return s.avec("note", Valeur("1")); });
  m.e().appliquerCouts(b, [](const Valeur& c) { return c.ajoute(Valeur("cout")); });

  // Identifiers come out in the byte order of the map, which puts affaires-ordre before affaire|
  // because the bar sorts after the letter s; the order document lists affaires in creation order.
  Documents docs = documentsLocaux(m.e());
  std::vector<std::string> ids;
  for (const auto& [id, _] : docs) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"affaires-ordre|liste", "affaire|" + a, "affaire|" + b, "couts|" + b,
                                           "metre|" + a, "modeles|entreprise", "parametres|entreprise", "prix|" + a,
                                           "ressources|entreprise", "situations|" + b, "versions|" + a}));
  EXPECT_EQ(docs.at("affaires-ordre|liste"), Valeur::tableau({Valeur(a), Valeur(b)}));

  // Back on another machine: same documents, histories empty.
  Machine autre("n");
  // The extra lot gives this machine an undo history for x, which the import must drop.
  autre.ajouterLot("x");
  ASSERT_NE(autre.e().historique("metre", "x"), nullptr);
  appliquerDocuments(autre.e(), docs);
  EXPECT_EQ(documentsLocaux(autre.e()), docs);
  EXPECT_EQ(autre.e().historique("metre", "x"), nullptr);
}

TEST(Documents, TakingBackFollowsTheRulesOfEachStore) {
  Machine m;
  m.ajouterLot("ancien");
  m.e().appliquerRessources([](const Valeur& r) { return r.avec("bibliothequeActive", Valeur("b")); });
  Documents docs{
      {"affaire|x", Valeur::objet({{"id", Valeur("x")}, {"nom", Valeur("X")}})},
      {"affaire|y", Valeur::objet({{"id", Valeur("y")}, {"nom", Valeur("Y")}})},
      {"affaire|z", Valeur()},  // deleted: no record
      {"affaires-ordre|liste", Valeur::depuisJson(R"(["y","inconnue","y",3])")},
      {"metre|x", Valeur::objet()},
      {"metre|w", Valeur()},
      {"parametres|entreprise", Valeur::depuisJson(R"({"k":{"benefice":"15"},"tva":"19.25","devise":5})")},
  };
  // The order list keeps each known affaire once, drops the unknown name, the repeat and the
  // number, then appends x, which is held but not listed; a null affaire or metre makes no record,
  // and the metre of ancien, absent from the documents, is removed.
  appliquerDocuments(m.e(), docs);
  const Valeur& registre = m.e().registre();
  EXPECT_EQ(registre["affaires"].noms(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(registre["ordre"], Valeur::tableau({Valeur("y"), Valeur("x")}));
  EXPECT_EQ(m.e().magasin("metre").etat()["metres"].noms(), std::vector<std::string>{"x"});
  // Settings laid over their defaults, member by member.
  const Valeur& p = m.e().magasin("parametres").etat();
  EXPECT_EQ(p["k"]["benefice"].texte(), "15");
  EXPECT_EQ(p["k"]["fraisGeneraux"], parametresParDefaut()["k"]["fraisGeneraux"]);
  EXPECT_EQ(p["tva"].texte(), "19.25");
  // A member of the wrong kind, here a number for devise, takes its default value instead.
  EXPECT_EQ(p["devise"].texte(), "XOF");
  // Missing singletons go back to their first-start state; histories go.
  EXPECT_TRUE(banc::estPremierDemarrage(m.e().magasin("ressources").etat()["etat"]));
  EXPECT_EQ(m.e().magasin("modeles").etat()["modeles"], Valeur::tableau());
  EXPECT_TRUE(m.e().historiqueRessources().passe.empty());
  EXPECT_EQ(m.e().historique("metre", "ancien"), nullptr);

  // Restricted to one type, the other stores stay as they are.
  Documents seulement{{"modeles|entreprise", Valeur::tableau({Valeur("t")})}};
  // Only documents of the listed types are imported, so the registry from the earlier import must
  // remain.
  std::set<std::string, std::less<>> types{"modeles"};
  appliquerDocuments(m.e(), seulement, &types);
  EXPECT_EQ(m.e().magasin("modeles").etat()["modeles"].elements().size(), 1u);
  EXPECT_EQ(m.e().registre()["affaires"].noms().size(), 2u);
}

TEST(Ecritures, ChangedDocumentsInTypeOrderThenDeletions) {
  Documents locaux{
      {"modeles|entreprise", Valeur::tableau()},
      {"metre|b", Valeur::objet()},
      {"metre|a", Valeur::objet({{"v", Valeur("2")}})},
      {"affaires-ordre|liste", Valeur::tableau()},
      {"affaire|b", Valeur::objet()},
      {"prix|a", Valeur::objet()},
  };
  Connus connus{
      {"metre|a", {4, R"({"v":"1"})"}},  // changed: sent with version 4
      {"metre|b", {2, "{}"}},            // unchanged
      {"prix|a", {1, "{}"}},             // unchanged
      {"versions|a", {3, "[]"}},         // no longer held: deleted
      {"affaire|a", {5, "{}"}},          // no longer held: deleted
      {"couts|a", {6, "null"}},          // already deleted: not sent again
      {"inconnu|a", {1, "{}"}},          // a type this workspace does not hold
  };
  // The fingerprint cache starts empty, so each local document is fingerprinted and compared with
  // its known fingerprint.
  Empreintes cache;
  std::vector<std::string> ordre;
  for (const Ecriture& e : ecrituresAFaire(locaux, connus, cache)) {
    ordre.push_back(e.id + "@" + std::to_string(e.version) + (e.contenu.estNull() ? " null" : ""));
  }
  // Writes are grouped by type, affaire before affaires-ordre, unlike the map's byte order, and
  // new documents carry version 0; deletions follow with their known version and null content. A
  // known null fingerprint counts as already deleted, and a type the workspace does not hold is
  // never taken as deleted.
  EXPECT_EQ(ordre, (std::vector<std::string>{"affaire|b@0", "affaires-ordre|liste@0", "metre|a@4",
                                             "modeles|entreprise@0", "affaire|a@5 null", "versions|a@3 null"}));
}

}  // namespace
}  // namespace ovrelia

/*
 * Tests VueDuMetre, which follows successive values of a take-off and answers display rows.
 * rangees slices the visible rows, etat gives the total and the revision, noeud places one node,
 * and unitesUtilisees ranks the units in use. suivre must be given each new take-off value before
 * the view is read. Row order, counts and results must then match a full calculerMetre after every
 * kind of change. The last tests reach the same view through EspaceApi, where replies lists the
 * collapsed nodes and the affaire's lock shows in each row's editable cells.
 */
#include "api/metre_vue.hpp"
#include "api/espace_api.hpp"
#include "core/messages.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/quantites.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ovrelia {
namespace {

// Gros œuvre: one sub-lot, four postes, five lignes; then a root poste.
Valeur metreExemple() {
  // Take-off as stored: noeuds holds each node by id with its parent and type, and enfants gives
  // each parent's children in order, with racine as the top parent. L1 uses dimensions, L2 a
  // formula, L4 is a deduction and L5 is empty; P3's unit is not in the unit table and P4's
  // quantity is typed directly.
  return Valeur::depuisJson(R"({
    "noeuds": {
      "GO": {"id":"GO","parent":"racine","type":"lot","code":"2","designation":"Gros œuvre"},
      "P1": {"id":"P1","parent":"GO","type":"poste","code":"2.1","designation":"Béton","unite":"m³","quantiteSaisie":"","origine":"saisie"},
      "L1": {"id":"L1","parent":"P1","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"2","largeur":"3","hauteur":"0.05","formule":""},
      "L2": {"id":"L2","parent":"P1","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"","largeur":"","hauteur":"","formule":"2*3"},
      "SL": {"id":"SL","parent":"GO","type":"lot","code":"2.2","designation":"Élévations"},
      "P2": {"id":"P2","parent":"SL","type":"poste","code":"2.2.1","designation":"","unite":"m²","quantiteSaisie":"","origine":"saisie"},
      "L3": {"id":"L3","parent":"P2","type":"ligne","designation":"","deduction":false,"nombre":"2","longueur":"3","largeur":"","hauteur":"","formule":""},
      "L4": {"id":"L4","parent":"P2","type":"ligne","designation":"","deduction":true,"nombre":"","longueur":"1","largeur":"1","hauteur":"","formule":""},
      "P3": {"id":"P3","parent":"SL","type":"poste","code":"2.2.2","designation":"","unite":"boite","quantiteSaisie":"","origine":"saisie"},
      "L5": {"id":"L5","parent":"P3","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"","largeur":"","hauteur":"","formule":""},
      "P4": {"id":"P4","parent":"GO","type":"poste","code":"2.3","designation":"","unite":"u","quantiteSaisie":"12.5","origine":"saisie"},
      "P5": {"id":"P5","parent":"racine","type":"poste","code":"3","designation":"","unite":"ml","quantiteSaisie":"","origine":"saisie"}
    },
    "enfants": {
      "racine": ["GO","P5"], "GO": ["P1","SL","P4"], "P1": ["L1","L2"], "SL": ["P2","P3"],
      "P2": ["L3","L4"], "P3": ["L5"], "P4": [], "P5": []
    }
  })");
}

// Builds the list of collapsed node ids passed to the view.
std::vector<std::string> replies(std::initializer_list<const char*> ids) { return {ids.begin(), ids.end()}; }

// "id@depth" of the rows [debut, fin).
std::vector<std::string> ids(VueDuMetre& vue, const std::vector<std::string>& rep = {}, std::size_t debut = 0,
                             std::size_t fin = 1000) {
  std::vector<std::string> out;
  // fin defaults well past the end, so one call returns every visible row.
  Valeur reponse = vue.rangees(rep, debut, fin);
  for (const Valeur& r : reponse["rangees"].elements())
    out.push_back(std::string(r["id"].texte()) + "@" + std::string(r["profondeur"].texte()));
  return out;
}

// The row of one node, with nothing collapsed.
Valeur rangee(VueDuMetre& vue, std::string_view id) { return vue.noeud({}, id)["rangee"]; }

// Formats a row's counts of descendant sub-lots, postes and lignes as a/b/c.
std::string comptes(const Valeur& rangee) {
  const Valeur& c = rangee["comptes"];
  return std::string(c["sousLots"].texte()) + "/" + std::string(c["postes"].texte()) + "/" +
         std::string(c["lignes"].texte());
}

TEST(VueMetre, RowsInDisplayOrderWithCollapsedRowsHidden) {
  VueDuMetre vue;
  vue.suivre(metreExemple());
  // Depth-first order: each node comes right before its children, and depth counts from 0 at the
  // root's children.
  EXPECT_EQ(ids(vue), (std::vector<std::string>{"GO@0", "P1@1", "L1@2", "L2@2", "SL@1", "P2@2", "L3@3", "L4@3", "P3@2",
                                                "L5@3", "P4@1", "P5@0"}));
  // Collapsing SL and P1 hides their descendants but keeps the collapsed rows themselves.
  EXPECT_EQ(ids(vue, replies({"SL", "P1"})), (std::vector<std::string>{"GO@0", "P1@1", "SL@1", "P4@1", "P5@0"}));
  // With GO collapsed only GO and P5 remain, so total counts visible rows, not all nodes.
  EXPECT_EQ(vue.etat(replies({"GO"}))["total"].texte(), "2");

  // Edges of the range: clipped at the end, empty past it or when empty.
  struct Cas {
    std::size_t debut, fin;
    std::vector<std::string> attendu;
    const char* debutRendu;
  };
  // For 12 visible rows: a range past the end is clipped, a start past the end is reported as 12,
  // and an empty range keeps its start.
  const Cas cas[] = {
      {0, 2, {"GO@0", "P1@1"}, "0"},
      {10, 50, {"P4@1", "P5@0"}, "10"},
      {11, 12, {"P5@0"}, "11"},
      {12, 20, {}, "12"},
      {40, 60, {}, "12"},
      {3, 3, {}, "3"},
  };
  for (const Cas& c : cas) {
    Valeur r = vue.rangees({}, c.debut, c.fin);
    EXPECT_EQ(ids(vue, {}, c.debut, c.fin), c.attendu) << c.debut << ".." << c.fin;
    EXPECT_EQ(r["total"].texte(), "12");
    EXPECT_EQ(r["debut"].texte(), c.debutRendu);
  }

  Valeur go = rangee(vue, "GO");
  // GO counts every descendant: the one sub-lot SL, postes P1 to P4 and lignes L1 to L5.
  EXPECT_EQ(comptes(go), "1/4/5");
  EXPECT_EQ(comptes(rangee(vue, "SL")), "0/2/3");
  EXPECT_EQ(comptes(rangee(vue, "P2")), "0/0/2");
  EXPECT_EQ(comptes(rangee(vue, "P4")), "0/0/0");
  // Lines carry no counts.
  EXPECT_TRUE(rangee(vue, "L1")["comptes"].estNull());
  // A line row carries its poste's unit.
  EXPECT_EQ(rangee(vue, "L3")["unitePoste"].texte(), "m²");
  // enfants is the number of direct children: P1, SL and P4.
  EXPECT_EQ(go["enfants"].texte(), "3");
  EXPECT_EQ(go["noeud"]["designation"].texte(), "Gros œuvre");
}

TEST(VueMetre, NodeWithItsPlaceAncestorsAndSiblings) {
  VueDuMetre vue;
  vue.suivre(metreExemple());
  Valeur l4 = vue.noeud({}, "L4");
  // L4 is the eighth visible row, index 7; fin is one past its subtree, which is only itself.
  EXPECT_EQ(l4["index"].texte(), "7");
  EXPECT_EQ(l4["fin"].texte(), "8");
  EXPECT_EQ(l4["ancetres"], Valeur::depuisJson(R"(["P2","SL","GO"])"));
  // rang places L4 among its siblings: second of two, after a ligne.
  EXPECT_EQ(l4["rang"], Valeur::depuisJson(R"({"index":1,"nombre":2,"precedent":"ligne"})"));
  EXPECT_EQ(l4["rangee"]["profondeur"].texte(), "3");

  Valeur sl = vue.noeud({}, "SL");
  EXPECT_EQ(sl["index"].texte(), "4");
  EXPECT_EQ(sl["fin"].texte(), "10");  // its shown subtree: P2 to L5
  EXPECT_EQ(sl["rang"], Valeur::depuisJson(R"({"index":1,"nombre":3,"precedent":"poste"})"));
  // The first child has no preceding sibling, so precedent is null.
  EXPECT_EQ(vue.noeud({}, "GO")["rang"]["precedent"], Valeur());

  // Hidden by a collapsed ancestor: no index; a collapsed row's subtree is itself.
  EXPECT_TRUE(vue.noeud(replies({"SL"}), "L4")["index"].estNull());
  // Collapsed SL at index 4 has fin 5, covering only its own row.
  EXPECT_EQ(vue.noeud(replies({"SL"}), "SL")["fin"].texte(), "5");
  // An unknown id answers null.
  EXPECT_TRUE(vue.noeud({}, "inconnu").estNull());
}

TEST(VueMetre, FollowsInsertsDeletesAndFieldEdits) {
  int n = 0;
  // Counting generator, so new nodes get the ids n1, n2 and so on.
  GenerateurId gen = [&n] {
    std::string id = "n";
    return id += std::to_string(++n);
  };
  VueDuMetre vue;
  Valeur m = metreExemple();
  vue.suivre(m);
  long long r0 = vue.revision();
  vue.suivre(m);
  EXPECT_EQ(vue.revision(), r0);  // the same value is the same revision

  // The new line inserted after L3 takes the id n1 and sits between L3 and L4 at the same depth.
  auto ajout = ajouterLigneMetre(m, std::string_view("L3"), gen);
  ASSERT_TRUE(ajout);
  m = ajout->metre;
  vue.suivre(m);
  // Each distinct value advances the revision by exactly one.
  EXPECT_EQ(vue.revision(), r0 + 1);
  EXPECT_EQ(ids(vue, {}, 5, 10), (std::vector<std::string>{"P2@2", "L3@3", "n1@3", "L4@3", "P3@2"}));
  EXPECT_EQ(comptes(rangee(vue, "GO")), "1/4/6");
  // One more visible row: 12 becomes 13.
  EXPECT_EQ(vue.etat({})["total"].texte(), "13");

  // Deleting SL removes its whole subtree; GO's counts drop to the two postes and two lignes that
  // remain.
  m = supprimerNoeud(m, "SL");
  vue.suivre(m);
  EXPECT_EQ(ids(vue), (std::vector<std::string>{"GO@0", "P1@1", "L1@2", "L2@2", "P4@1", "P5@0"}));
  EXPECT_EQ(comptes(rangee(vue, "GO")), "0/2/2");
  // Nodes of the deleted subtree can no longer be found.
  EXPECT_TRUE(vue.noeud({}, "L3").estNull());

  // A field edit keeps the order and shows the new record and quantities.
  m = modifierChamps(m, Valeur::depuisJson(R"([{"id":"L1","champs":{"longueur":"4"}}])"));
  vue.suivre(m);
  Valeur l1 = rangee(vue, "L1");
  EXPECT_EQ(l1["noeud"]["longueur"].texte(), "4");
  // L1 is now 4 × 3 × 0.05 = 0.6, and P1 adds L2's formula 2*3 = 6 to reach 6.6.
  EXPECT_EQ(l1["resultat"]["quantite"].texte(), "0.6");
  EXPECT_EQ(rangee(vue, "P1")["resultat"]["quantite"].texte(), "6.6");
}

// Every row's results against a computation of the whole take-off from scratch.
void verifierResultats(VueDuMetre& vue, const Valeur& metre) {
  // Reference results come from computing the whole take-off at once, turned into a Valeur keyed
  // by the ids of lignes and postes.
  Valeur attendu = calculMetreEnValeur(calculerMetre(metre));
  Valeur tout = vue.rangees({}, 0, 100000);
  for (const Valeur& r : tout["rangees"].elements()) {
    std::string type(typeDe(r["noeud"]));
    // Lots have no result to compare.
    if (type == "lot") continue;
    const Valeur& cote = attendu[type == "ligne" ? "lignes" : "postes"][r["id"].texte()];
    // A failing line's row also carries its failure as a code with parameters, worded as the message.
    Valeur resultat = r["resultat"].sans("code").sans("parametres");
    EXPECT_EQ(resultat, cote) << r["id"].texte() << " " << r["resultat"].enJson() << " != " << cote.enJson();
    if (type == "ligne" && !cote["ok"].booleen()) {
      std::string code(r["resultat"]["code"].texte());
      Parametres p;
      r["resultat"]["parametres"].pourChaqueMembre(
          [&](const std::string& n, const Valeur& v) { p.emplace_back(n, v.texte()); });
      // A failing line must map to a specific code rather than the catch-all, and formuler on that
      // code and its parameters must reproduce the reference message word for word.
      EXPECT_NE(code, "erreur.autre") << cote["message"].texte();
      EXPECT_EQ(formuler(code, p), cote["message"].texte());
    } else {
      // Successful lines and all postes carry no code.
      EXPECT_FALSE(r["resultat"].contient("code")) << r["id"].texte();
    }
  }
}

TEST(VueMetre, ResultsKeptAcrossChangesEqualAFullComputation) {
  int n = 0;
  GenerateurId gen = [&n] {
    std::string id = "n";
    return id += std::to_string(++n);
  };
  VueDuMetre vue;
  Valeur m = metreExemple();
  vue.suivre(m);
  verifierResultats(vue, m);
  const Valeur debut = m;
  // Each step changes the take-off differently: a comma decimal, an alias unit, a broken formula,
  // an inserted line, a deletion, a move, a duplication and finally a jump back to the first
  // value.
  std::vector<std::function<Valeur(const Valeur&)>> etapes = {
      [](const Valeur& v) {
        return modifierChamps(v, Valeur::depuisJson(R"([{"id":"L3","champs":{"longueur":"1,5"}}])"));
      },
      [](const Valeur& v) { return modifierChamps(v, Valeur::depuisJson(R"([{"id":"P2","champs":{"unite":"m3"}}])")); },
      [](const Valeur& v) {
        return modifierChamps(v, Valeur::depuisJson(R"([{"id":"L5","champs":{"formule":"2*"}}])"));
      },
      [&](const Valeur& v) { return ajouterLigneMetre(v, std::string_view("P4"), gen, true)->metre; },
      [](const Valeur& v) { return supprimerNoeud(v, "L2"); },
      [](const Valeur& v) { return deplacer(v, "L4", -1); },
      [&](const Valeur& v) { return dupliquerNoeud(v, "P2", gen)->metre; },
      [&](const Valeur&) { return debut; },  // an undo back to an older value
  };
  for (std::size_t i = 0; i < etapes.size(); ++i) {
    // Names the failing step in the test output.
    SCOPED_TRACE(i);
    m = etapes[i](m);
    vue.suivre(m);
    verifierResultats(vue, m);
  }
}

TEST(VueMetre, UnitsInUseMostUsedFirst) {
  struct Cas {
    std::vector<const char*> unites;
    const char* attendu;
  };
  // Aliases and case count as their unit, unknown units not at all; ties in table order.
  const Cas cas[] = {
      {{"u", "M2", "m²", "boite", "kg", "pce", "m²"}, R"(["m²","u","kg"])"},
      {{"m³", "m2", "m3", "m²"}, R"(["m²","m³"])"},
      {{"boite", ""}, "[]"},
  };
  for (const Cas& c : cas) {
    // Each case builds a take-off of root postes, one per listed unit, from metreVide with
    // nouveauPoste and inserer.
    Valeur m = metreVide();
    int n = 0;
    for (const char* u : c.unites) {
      std::string id = "p";
      id += std::to_string(++n);
      m = inserer(m, nouveauPoste(id, kRacine, Valeur::objet({{"unite", Valeur(u)}})), 99);
    }
    VueDuMetre vue;
    vue.suivre(m);
    // In the first case, M2 and both m² give m² three uses, so it leads; in the second, m² and m³
    // tie at two each and table order puts m² first.
    EXPECT_EQ(vue.unitesUtilisees(), Valeur::depuisJson(c.attendu)) << c.attendu;
  }
}

TEST(VueMetre, AnsweredThroughTheWorkspaceApi) {
  // The workspace API is built on in-memory storage, with a fixed clock and counter ids.
  StockageMemoire stockage;
  int n = 0;
  Ports ports;
  ports.stockage = &stockage;
  ports.maintenant = [] { return std::string("2026-12-13T09:00:00.000Z"); };
  ports.nouvelId = [&n] { return "a-" + std::to_string(++n); };
  EspaceApi api(ports, nullptr);
  std::string affaire(
      api.executer("affaires.creer", Valeur::objet({{"champs", Valeur::objet({{"nom", Valeur("Lycée")}})}})).texte());
  // Installs the sample take-off as the affaire's metre by merging it into the metre store's state
  // under metres.
  api.executer("magasin.fusionner",
               Valeur::objet({{"magasin", Valeur("metre")},
                              {"etat", Valeur::objet({{"metres", Valeur::objet({{affaire, metreExemple()}})}})}}));
  std::string a = R"({"affaire":")" + affaire + R"(",)";
  // With GO collapsed the visible rows are GO and P5, so from debut 1 the first row is P5.
  EXPECT_EQ(Valeur::depuisJson(
                api.appeler("metre.vue.rangees", a + R"("replies":["GO"],"debut":1,"fin":5})"))["resultat"]["rangees"]
                .elements()[0]["id"]
                .texte(),
            "P5");
  Valeur etat = Valeur::depuisJson(api.appeler("metre.vue.etat", a + R"("replies":[]})"))["resultat"];
  EXPECT_EQ(etat["total"].texte(), "12");
  // Deleting P5 through metre.appliquer is followed by the view: one row fewer and a new revision.
  api.executer("metre.appliquer", Valeur::depuisJson(a + R"("operation":"supprimer","arguments":{"id":"P5"}})"));
  Valeur apres = Valeur::depuisJson(api.appeler("metre.vue.etat", a + R"("replies":[]})"))["resultat"];
  EXPECT_EQ(apres["total"].texte(), "11");
  EXPECT_NE(apres["revision"].texte(), etat["revision"].texte());
  // A negative start is refused as an invalid argument.
  EXPECT_EQ(Valeur::depuisJson(api.appeler("metre.vue.rangees", a + R"("debut":-1})"))["erreur"]["type"].texte(),
            "ArgumentInvalide");
}

TEST(VueMetre, RowsCarryTheirEditableCellsAndTheViewTheAffairesLock) {
  StockageMemoire stockage;
  int n = 0;
  Ports ports;
  ports.stockage = &stockage;
  ports.maintenant = [] { return std::string("2026-12-13T09:00:00.000Z"); };
  ports.nouvelId = [&n] { return "a-" + std::to_string(++n); };
  EspaceApi api(ports, nullptr);
  std::string affaire(
      api.executer("affaires.creer", Valeur::objet({{"champs", Valeur::objet({{"nom", Valeur("Lycée")}})}})).texte());
  api.executer("magasin.fusionner",
               Valeur::objet({{"magasin", Valeur("metre")},
                              {"etat", Valeur::objet({{"metres", Valeur::objet({{affaire, metreExemple()}})}})}}));
  // debut and fin are passed as integers and select the first four rows.
  Valeur args = Valeur::objet({{"affaire", Valeur(affaire)}, {"debut", Valeur::entier(0)}, {"fin", Valeur::entier(4)}});
  Valeur ouvert = api.executer("metre.vue.rangees", args);
  EXPECT_FALSE(ouvert["verrou"].booleen());
  // GO, P1 (quantity from its lignes), L1 (m³), L2 (a formula).
  const auto& r = ouvert["rangees"].elements();
  // The lot's code cell is editable, shown by a null reason.
  EXPECT_TRUE(r[0]["edition"]["code"].estNull());
  // P1's quantity cannot be typed, because it is computed from its lignes.
  EXPECT_EQ(r[1]["edition"]["quantite"].texte(), "calcule");
  // L1 belongs to the m³ poste, which takes a height, so that cell is editable.
  EXPECT_TRUE(r[2]["edition"]["hauteur"].estNull());
  // L2 has a formula, so its dimension cells give formule as their reason.
  EXPECT_EQ(r[3]["edition"]["longueur"].texte(), "formule");

  // Handing the quote in locks it: a new revision, every cell refused, those that do not apply still say why.
  api.executer("affaires.changerStatut", Valeur::objet({{"id", Valeur(affaire)}, {"statut", Valeur("remise")}}));
  Valeur remise = api.executer("metre.vue.rangees", args);
  EXPECT_TRUE(remise["verrou"].booleen());
  EXPECT_NE(remise["revision"].texte(), ouvert["revision"].texte());
  EXPECT_EQ(remise["rangees"].elements()[0]["edition"]["code"].texte(), "verrou");
  // A cell closed for its own reason keeps that reason instead of verrou.
  EXPECT_EQ(remise["rangees"].elements()[3]["edition"]["longueur"].texte(), "formule");
  EXPECT_TRUE(api.executer("metre.vue.etat", args)["verrou"].booleen());
  // noeud answers the same locked edition for a single row.
  EXPECT_EQ(api.executer("metre.vue.noeud", args.avec("id", Valeur("P4")))["rangee"]["edition"]["quantite"].texte(),
            "verrou");
}

}  // namespace
}  // namespace ovrelia

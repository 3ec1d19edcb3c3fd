/*
 * Checks, row by row, which columns of the take-off grid can be edited and the reason given for
 * each column that cannot. The rows come from a fixture take-off parsed from JSON. The helpers
 * rebuild each row's inputs and call raisonNonEditable once per column of colonnesDuMetre. Those
 * inputs are the node, its child count, its parent's unit when the parent is a poste, and the lock
 * flag. The last test checks that editionEnValeur gives every row the same per-column answers that
 * raisonNonEditable does.
 */
#include "takeoff/edition.hpp"
#include "takeoff/metre.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Gros œuvre: one sub-lot, four postes, five lignes; then a root poste.
Valeur metreExemple() {
  // Nodes are keyed by id and point to their parent, while "enfants" gives each parent's child
  // order. P4 has a typed quantity and no lignes. U's lignes cover a plain count, a formula padded
  // with spaces and a formula of spaces only. V has an empty unit.
  return Valeur::depuisJson(R"({
    "noeuds": {
      "GO": {"id":"GO","parent":"racine","type":"lot","code":"2","designation":"Gros œuvre"},
      "P1": {"id":"P1","parent":"GO","type":"poste","code":"2.1","designation":"Béton","unite":"m³","quantiteSaisie":"","origine":"saisie"},
      "L1": {"id":"L1","parent":"P1","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"2","largeur":"3","hauteur":"0.05","formule":""},
      "L2": {"id":"L2","parent":"P1","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"","largeur":"","hauteur":"","formule":"2*3"},
      "SL": {"id":"SL","parent":"GO","type":"lot","code":"2.2","designation":"Élévations"},
      "P2": {"id":"P2","parent":"SL","type":"poste","code":"2.2.1","designation":"","unite":"m²","quantiteSaisie":"","origine":"saisie"},
      "L3": {"id":"L3","parent":"P2","type":"ligne","designation":"","deduction":false,"nombre":"2","longueur":"3","largeur":"","hauteur":"","formule":""},
      "P3": {"id":"P3","parent":"SL","type":"poste","code":"2.2.2","designation":"","unite":"boite","quantiteSaisie":"","origine":"saisie"},
      "L5": {"id":"L5","parent":"P3","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"","largeur":"","hauteur":"","formule":""},
      "P4": {"id":"P4","parent":"GO","type":"poste","code":"2.3","designation":"","unite":"u","quantiteSaisie":"12.5","origine":"saisie"},
      "U":  {"id":"U","parent":"racine","type":"poste","code":"3","designation":"","unite":"u","quantiteSaisie":"","origine":"saisie"},
      "S":  {"id":"S","parent":"U","type":"ligne","designation":"","deduction":false,"nombre":"3","longueur":"2","largeur":"","hauteur":"","formule":""},
      "F":  {"id":"F","parent":"U","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"","largeur":"","hauteur":"","formule":" 2*3 "},
      "B":  {"id":"B","parent":"U","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"","largeur":"","hauteur":"","formule":"   "},
      "V":  {"id":"V","parent":"racine","type":"poste","code":"4","designation":"","unite":"","quantiteSaisie":"","origine":"saisie"},
      "VL": {"id":"VL","parent":"V","type":"ligne","designation":"","deduction":false,"nombre":"","longueur":"","largeur":"","hauteur":"","formule":""}
    },
    "enfants": {
      "racine": ["GO","U","V"], "GO": ["P1","SL","P4"], "P1": ["L1","L2"], "SL": ["P2","P3"],
      "P2": ["L3"], "P3": ["L5"], "P4": [], "U": ["S","F","B"], "V": ["VL"]
    }
  })");
}

// Column -> reason ("" when editable) of a node of the take-off, as the grid's row shows it.
std::map<std::string, std::string> raisons(const Valeur& m, std::string_view id, bool verrou = false) {
  const Valeur& n = *noeudDe(m, id);
  // A top-level node's parent is the root, which has no entry under noeuds, so the pointer may be
  // null.
  const Valeur* parent = noeudDe(m, texteDe(n, "parent"));
  // Only a ligne under a poste gets a unit; lots, postes and orphan rows are judged with "".
  std::string_view unite = parent && typeDe(*parent) == "poste" ? texteDe(*parent, "unite") : "";
  std::map<std::string, std::string> out;
  for (const std::string& c : colonnesDuMetre()) {
    // The child count lets a poste with lignes be reported as computed. A missing reason becomes
    // "", so an empty string means the cell is editable.
    out[c] = std::string(raisonNonEditable(n, enfantsDe(m, id).size(), unite, verrou, c).value_or(""));
  }
  return out;
}

std::vector<std::string> editables(const Valeur& m, std::string_view id, bool verrou = false) {
  std::vector<std::string> out;
  for (const auto& c : colonnesDuMetre()) {
    // Columns are visited in colonnesDuMetre order, so the expected lists below follow that order
    // too.
    if (raisons(m, id, verrou)[c].empty()) out.push_back(c);
  }
  return out;
}

using Liste = std::vector<std::string>;

TEST(EditionMetre, EditableColumnsPerRow) {
  Valeur m = metreExemple();
  struct Cas {
    const char* id;
    Liste attendu;
  };
  // L1 sits under P1 (m³) and keeps three dimensions. L3 sits under P2 (m²) and loses the height.
  // L5 sits under P3, whose unit "boite" is unknown, and keeps all three.
  const Cas cas[] = {
      {"GO", {"code", "designation"}},
      {"P1", {"code", "designation", "unite"}},  // has lignes: its quantity is computed
      {"P4", {"code", "designation", "unite", "quantite"}},
      {"L1", {"designation", "nombre", "longueur", "largeur", "hauteur", "formule"}},  // m³
      {"L2", {"designation", "formule"}},                                              // a formula replaces the rest
      {"L3", {"designation", "nombre", "longueur", "largeur", "formule"}},             // m²: no height
      {"L5", {"designation", "nombre", "longueur", "largeur", "hauteur", "formule"}},  // unknown unit: three dimensions
  };
  for (const Cas& c : cas) EXPECT_EQ(editables(m, c.id), c.attendu) << c.id;
}

TEST(EditionMetre, NothingEditableWhileLockedButCellsThatDoNotApplyKeepTheirReason) {
  Valeur m = metreExemple();
  // Locking leaves no editable cell on a lot, a typed poste or a ligne.
  for (const char* id : {"GO", "P4", "L1"}) EXPECT_EQ(editables(m, id, true), Liste{}) << id;
  // "verrou" only marks cells that would otherwise be editable. Reasons such as "formule",
  // "calcule", "unite" and "absent" take precedence over the lock.
  auto l2 = raisons(m, "L2", true);
  EXPECT_EQ(l2["designation"], "verrou");
  EXPECT_EQ(l2["longueur"], "formule");
  EXPECT_EQ(raisons(m, "P1", true)["quantite"], "calcule");
  EXPECT_EQ(raisons(m, "L3", true)["hauteur"], "unite");
  EXPECT_EQ(raisons(m, "GO", true)["quantite"], "absent");
}

TEST(EditionMetre, ReasonsOfCellsThatDoNotApply) {
  Valeur m = metreExemple();
  auto dims = [&](const char* id) {
    auto r = raisons(m, id);
    return Liste{r["nombre"], r["longueur"], r["largeur"], r["hauteur"], r["formule"]};
  };
  // S sits under U, whose unit is "u", so only the count and the formula apply.
  EXPECT_EQ(dims("S"), (Liste{"", "unite", "unite", "unite", ""}));  // "u" uses no dimension
  // F's formula " 2*3 " is non-blank, so it blocks the count and all three dimensions.
  EXPECT_EQ(dims("F"), (Liste{"formule", "formule", "formule", "formule", ""}));
  EXPECT_EQ(dims("B"), dims("S"));  // a blank formula is none
  // V's unit is empty, so every dimension column of its ligne stays open.
  EXPECT_EQ(dims("VL"), (Liste{"", "", "", "", ""}));
  // A poste has no dimension columns, so they are reported "absent" rather than "unite".
  EXPECT_EQ(raisons(m, "U")["longueur"], "absent");
  EXPECT_EQ(raisons(m, "P1")["quantite"], "calcule");
  EXPECT_EQ(raisons(m, "L1")["code"], "absent");
  EXPECT_EQ(raisons(m, "L1")["quantite"], "absent");
}

TEST(EditionMetre, TheTypedQuantityIsEditableAgainOnceTheLastLigneIsGone) {
  Valeur m = metreExemple();
  // P2's only ligne is L3, so its quantity starts as computed. Removing L3 brings the child count
  // to 0 and reopens the cell.
  EXPECT_EQ(raisons(m, "P2")["quantite"], "calcule");
  m = supprimerNoeud(m, "L3");
  EXPECT_EQ(raisons(m, "P2")["quantite"], "");
}

TEST(EditionMetre, RowValuesAgreeWithTheRuleForEveryRow) {
  // Rows of one kind share their value: each row must still get its own reasons.
  Valeur m = metreExemple();
  for (bool verrou : {false, true}) {
    // Every node is checked under both lock states, with its inputs built the same way raisons
    // builds them. A null value in editionEnValeur must line up with "no reason".
    m["noeuds"].pourChaqueMembre([&](const std::string& id, const Valeur& n) {
      const Valeur* parent = noeudDe(m, texteDe(n, "parent"));
      std::string_view unite = parent && typeDe(*parent) == "poste" ? texteDe(*parent, "unite") : "";
      std::size_t enfants = enfantsDe(m, id).size();
      Valeur v = editionEnValeur(n, enfants, unite, verrou);
      for (const std::string& c : colonnesDuMetre()) {
        auto r = raisonNonEditable(n, enfants, unite, verrou, c);
        EXPECT_EQ(v[c].estNull() ? std::string() : std::string(v[c].texte()), std::string(r.value_or("")))
            << id << " " << c << " " << verrou;
      }
    });
  }
}

TEST(EditionMetre, RowValueListsEveryColumn) {
  Valeur m = metreExemple();
  // The child count and the unit are passed directly instead of being read from the tree. The
  // expected JSON lists the keys alphabetically, with null standing for an editable column.
  Valeur v = editionEnValeur(*noeudDe(m, "L3"), 0, "m²", false);
  EXPECT_EQ(
      v.enJson(),
      R"({"code":"absent","designation":null,"formule":null,"hauteur":"unite","largeur":null,"longueur":null,"nombre":null,"quantite":"absent","unite":"absent"})");
}

}  // namespace
}  // namespace ovrelia

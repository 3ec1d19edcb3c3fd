/*
 * Tests the manual import assistant in four stages: detecting the header row among raw rows,
 * classifying rows into lots, postes and ignored rows with normalised quantities and alerts,
 * merging classified rows or a reviewed proposition into a take-off, and reading a workbook within
 * bounds. The helpers build rows with `lignes`, flatten a merged take-off into one string per node
 * with `arbre`, and generate ids with `ids`. This lets each test compare a whole tree with one
 * `EXPECT_EQ`. The ids are deterministic, so specific nodes can be looked up after merging.
 */
#include "imports/manuel.hpp"
#include "core/messages.hpp"
#include "imports/fusion.hpp"
#include "tests/imports/zip_memoire.hpp"

#include <gtest/gtest.h>

using namespace ovrelia;

namespace {

// `t` is taken by value, so each row vector is moved into a `LigneAssistant` whose second member
// is set to false.
std::vector<LigneAssistant> lignes(std::vector<std::vector<std::string>> t) {
  std::vector<LigneAssistant> l;
  for (auto& r : t) l.push_back({std::move(r), false});
  return l;
}

// "type profondeur code designation unite quantite" for each node, in tree order.
std::vector<std::string> arbre(const Valeur& metre) {
  std::vector<std::string> s;
  // `sommaire` yields the nodes in tree order with their type and depth. `arbre` therefore checks
  // placement and nesting as well as content.
  for (const LigneSommaire& l : sommaire(metre)) {
    const Valeur& n = *l.noeud;
    std::string t = l.type + " " + std::to_string(l.profondeur) + " " + std::string(n["code"].texte()) + " " +
                    std::string(n["designation"].texte());
    // Only postes get the unit and the entered quantity appended, so a lot string has four fields
    // and a poste six, even when those two values are empty.
    if (l.type == "poste") t += " " + std::string(n["unite"].texte()) + " " + std::string(n["quantiteSaisie"].texte());
    s.push_back(t);
    // Each poste is followed by its measurement lines, rendered as "ligne
    // nombre|longueur|largeur|formule", so a formula turned into a line shows up right after its
    // poste.
    if (l.type == "poste")
      for (const Valeur* ligne : lignesDuPoste(metre, l.id))
        s.push_back("ligne " + std::string((*ligne)["nombre"].texte()) + "|" +
                    std::string((*ligne)["longueur"].texte()) + "|" + std::string((*ligne)["largeur"].texte()) + "|" +
                    std::string((*ligne)["formule"].texte()));
  }
  return s;
}

GenerateurId ids() {
  // The counter lives in a shared_ptr, so every copy of the returned generator advances the same
  // count: the first id is "n1", then "n2", and so on.
  auto n = std::make_shared<int>(0);
  return [n] { return "n" + std::to_string(++*n); };
}

}  // namespace

TEST(AssistantManuel, EnteteDetecte) {
  const auto l =
      lignes({{"Marché n° 12"}, {"Désignation"}, {}, {}, {"N°", "Désignation", "U", "Qté", "PU", "Montant"}});
  const Correspondance c = detecterEntete(l);
  // Index 4 is the fifth row. The earlier row holding only "Désignation" is not taken, because the
  // header chosen is the one carrying code, designation, unit and quantity columns.
  EXPECT_EQ(c.ligne, 4);
  EXPECT_EQ(c.code, 0);
  EXPECT_EQ(c.designation, 1);
  EXPECT_EQ(c.unite, 2);
  EXPECT_EQ(c.quantite, 3);
  // A lone "Désignation" row with no other recognised column gives no header at all, reported as
  // -1.
  EXPECT_EQ(detecterEntete(lignes({{"Désignation"}, {"x", "y"}})).ligne, -1);
  // Other wordings such as "Réf.", "Intitulé des ouvrages", "Unités" and "Quantités" are
  // recognised too; here "Unités" maps to column 2.
  EXPECT_EQ(detecterEntete(lignes({{"Réf.", "Intitulé des ouvrages", "Unités", "Quantités"}})).unite, 2);
}

TEST(AssistantManuel, ClassementEtFusion) {
  const auto l = lignes({{"N°", "Désignation", "U", "Qté"},
                         {"1", "Terrassements", "", ""},
                         {"1.1", "Implantation", "", ""},
                         {"1.1.1", "Fouilles", "m3", "1 234,5"},
                         {"1.1.2", "Remblais", "m3", "1 234.5"},
                         {"", "Sous-total lot 1", "", "5000"},
                         {"2", "Gros œuvre", "", ""},
                         {"2.1", "Béton", "", "12"},
                         {"2.2", "Enduit", "m²", "12 m²"},
                         {"", "", "", ""},
                         {"A", "Divers", "", ""},
                         {"12", "Nettoyage", "ff", "1"},
                         {"", "Clôture du chantier", "", ""},
                         {"", "Total général", "", "9"}});
  // There are 14 input rows. The header row and the blank row are left out, giving 12: `r[0]` is
  // "1 Terrassements", `r[4]` the sub-total, `r[6]` Béton, `r[7]` Enduit and `r[11]` "Total
  // général".
  const std::vector<RangeeAssistant> r = classerLignes(l, detecterEntete(l));
  ASSERT_EQ(r.size(), 12u);  // the empty row is skipped
  // Both "1 234,5" and "1 234.5" become "1234.5": the grouping space is removed and a decimal
  // comma is read as a point.
  EXPECT_EQ(r[2].quantite, "1234.5");
  EXPECT_EQ(r[3].quantite, "1234.5");
  EXPECT_EQ(r[4].type, "ignore");
  // Béton has a quantity but no unit, so it is flagged "sans_unite". Enduit's "12 m²" is not a
  // bare number, so it is flagged "quantite_illisible" and its quantity is left empty.
  EXPECT_EQ(r[6].alerte, "sans_unite");
  EXPECT_EQ(r[7].alerte, "quantite_illisible");
  EXPECT_FALSE(r[7].quantite);
  EXPECT_EQ(r[11].type, "ignore");

  // Depth follows the code's dots: "1" gives 0, "1.1" gives 1 and "1.1.1" gives 2. "m3" is written
  // "m³". Ignored rows are absent. "12 Nettoyage" becomes a poste at depth 1 under lot "A", and
  // the codeless "Clôture du chantier" becomes a top-level lot.
  const Valeur metre = fusionnerRangees(metreVide(), r, ModeImport::Remplacer, ids());
  const std::vector<std::string> attendu = {"lot 0 1 Terrassements",
                                            "lot 1 1.1 Implantation",
                                            "poste 2 1.1.1 Fouilles m³ 1234.5",
                                            "poste 2 1.1.2 Remblais m³ 1234.5",
                                            "lot 0 2 Gros œuvre",
                                            "poste 1 2.1 Béton  12",
                                            "poste 1 2.2 Enduit m² ",
                                            "lot 0 A Divers",
                                            "poste 1 12 Nettoyage ff 1",
                                            "lot 0  Clôture du chantier"};
  EXPECT_EQ(arbre(metre), attendu);
  const Valeur& poste = *noeudDe(metre, "n3");
  // The node that received the third generated id carries the origin "importee".
  EXPECT_EQ(poste["origine"].texte(), "importee");
}

TEST(AssistantManuel, LectureBorneeEtRefus) {
  // A declared dimension of the whole grid and a row far below: read up to the last row with a cell.
  const std::string classeur = essais::classeurEnMemoire(
      "<dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>N°</t></is></c>"
      "<c r=\"C2\" t=\"e\"><v>#REF!</v></c></row><row r=\"5\"><c r=\"B5\"><v>3</v></c></row></sheetData>");
  // The sheet declares the whole grid as its dimension, yet reading stops at row 5, the last row
  // holding a cell. Row 2 spans columns A to C, and the error cell in C2 comes back as an empty
  // string.
  const auto f = lireClasseurAssistant(classeur);
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(f[0].lignes.size(), 5u);
  EXPECT_EQ(f[0].lignes[1].cellules, (std::vector<std::string>{"N°", "", ""}));
  EXPECT_EQ(f[0].lignes[4].cellules[1], "3");
  try {
    // An eight-byte input that is not a workbook must be refused with `DonneeInvalide`, code
    // "import.lectureManuelle"; `FAIL` is reached only if nothing is thrown.
    lireClasseurAssistant(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    FAIL();
  } catch (const DonneeInvalide& e) {
    EXPECT_EQ(e.detail().code, "import.lectureManuelle");
  }
}

TEST(FusionProposition, ModesPlacementEtLignes) {
  // Builds an `ElementImport` with only its id, type, parent and designation set. Unit, quantity
  // and formula stay at their defaults unless assigned afterwards.
  auto e = [](std::string id, std::string type, std::optional<std::string> parent, std::string designation) {
    ElementImport x;
    x.id = std::move(id);
    x.type = std::move(type);
    x.parent = std::move(parent);
    x.designation = std::move(designation);
    return x;
  };
  // The proposition is Lot A (0:1) holding Sous-lot (0:2), which holds Fouilles and Murs; Enduit
  // sits directly under Lot A.
  std::vector<ElementImport> elements = {e("0:1", "lot", {}, "Lot A"), e("0:2", "lot", "0:1", "Sous-lot"),
                                         e("0:3", "poste", "0:2", "Fouilles"), e("0:4", "poste", "0:2", "Murs"),
                                         e("0:5", "poste", "0:1", "Enduit")};
  elements[2].unite = "m²";
  elements[2].quantite = "19.6";
  elements[2].formuleQuantite = "2*3.5*2.8";
  elements[3].unite = "m²";
  elements[3].quantite = "19.7";
  elements[3].formuleQuantite = "2*3.5*2.8";
  // The sub-lot turned into a poste by the reviewer: its contents go up to Lot A.
  elements[1].type = "poste";
  // The existing take-off holds a single lot "Existant" at position 0 under the root.
  Valeur existant = inserer(metreVide(), nouveauLot("x", kRacine, Valeur::objet({{"designation", "Existant"}})), 0);
  std::vector<std::pair<std::string, std::string>> rappels;
  // With all five selected and `ModeImport::Ajouter`, "Existant" stays first and Lot A follows it.
  // Sous-lot is now a poste, so Fouilles and Murs rise to depth 1 beside it.
  const Valeur ajoute =
      fusionnerProposition(existant, elements, {"0:1", "0:2", "0:3", "0:4", "0:5"}, ModeImport::Ajouter, ids(),
                           [&](const std::string& a, const std::string& b) { rappels.emplace_back(a, b); });
  const std::vector<std::string> attendu = {"lot 0  Existant",       "lot 0  Lot A",     "poste 1  Sous-lot  ",
                                            "poste 1  Fouilles m² ", "ligne 2|3.5|2.8|", "poste 1  Murs m² 19.7",
                                            "poste 1  Enduit  "};
  EXPECT_EQ(arbre(ajoute), attendu);
  EXPECT_EQ(rappels.size(), 4u);
  // The second argument of the third callback names a node whose note holds the formula prefixed
  // with "=".
  EXPECT_EQ((*noeudDe(ajoute, rappels[2].second))["note"].texte(), "=2*3.5*2.8");
  // Replacing, without the top lot: everything lands at the root.
  const Valeur remplace = fusionnerProposition(existant, elements, {"0:3", "0:5"}, ModeImport::Remplacer, ids());
  // In `ModeImport::Remplacer` the "Existant" lot is gone. Fouilles and Enduit have no selected
  // parent, so they sit at depth 0, and Fouilles still gets its line.
  EXPECT_EQ(arbre(remplace),
            (std::vector<std::string>{"poste 0  Fouilles m² ", "ligne 2|3.5|2.8|", "poste 0  Enduit  "}));
}

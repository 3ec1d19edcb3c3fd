/*
 * Tests the IFC import chain, from STEP text to a take-off. The chain runs FichierStep::lire, then
 * lireModeleIfc, then ajouterQuantitesGeometriques, then proposerIfc, then fusionnerIfc. Small
 * inputs are built inline by wrapping DATA lines in a minimal STEP envelope. Larger inputs are
 * read from the fixture and corpus directories named by the OVRELIA_IFC_FIXTURES and
 * OVRELIA_CORPUS_DIR macros. Quantities are compared as exact Decimal values, so every expected
 * figure is written as text and parsed, never as a double.
 */
#include "imports/ifc/modele.hpp"
#include "imports/ifc/profils.hpp"
#include "imports/ifc/proposition.hpp"
#include "imports/ifc/step.hpp"
#include "takeoff/metre.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ovrelia;

namespace {

// Reads the whole file in binary mode, so the bytes reach the parser untouched.
std::string lireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
// Joins the fixture directory macro and the file name; the reader above loads the result.
std::string fixture(const std::string& nom) { return lireFichier(std::string(OVRELIA_IFC_FIXTURES) + "/" + nom); }
// Corpus IFC files live in an "ifc" subdirectory of the shared corpus directory.
std::string corpus(const std::string& nom) { return lireFichier(std::string(OVRELIA_CORPUS_DIR) + "/ifc/" + nom); }

// Builds a complete ISO-10303-21 file around the given DATA lines, with a FILE_SCHEMA header that
// defaults to IFC4. The data goes in verbatim, so malformed instances reach the parser unchanged.
std::string step(const std::string& donnees, const std::string& schema = "IFC4") {
  return "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('" + schema + "'));\nENDSEC;\nDATA;\n" + donnees +
         "\nENDSEC;\nEND-ISO-10303-21;\n";
}

// Returns the first quantity with that name, or nullptr. Callers that dereference without an
// ASSERT first rely on the quantity being there.
const QuantiteIfc* quantite(const ElementIfc& e, const std::string& nom) {
  for (const QuantiteIfc& q : e.quantites)
    if (q.nom == nom) return &q;
  return nullptr;
}

// Shorthand for Decimal::parse, so each expectation is an exact decimal rather than a rounded
// double.
Decimal d(const char* t) { return Decimal::parse(t); }

}  // namespace

// Instance #7 packs one attribute of each kind: $, *, a reference, a quoted string with a doubled
// quote, an enum, a nested list, a typed value, a double-quoted literal, a comment and an empty
// list. The comment is skipped, which is why nine attributes are expected, not ten.
TEST(Step, ValeursDeChaqueSorte) {
  const FichierStep f = FichierStep::lire(
      step("#7 = IFCX($, *, #12, 'l''eau', .T., (1, (2.5E-1, -3.)), IFCLENGTHMEASURE(2.5), \"0F\", /* note */ ());"));
  const auto i = f.instance(7);
  ASSERT_TRUE(i);
  EXPECT_EQ(i->type, "IFCX");
  const auto& a = i->attributs;
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ(a[0].sorte, ValeurStep::Sorte::Vide);
  EXPECT_EQ(a[1].sorte, ValeurStep::Sorte::Derive);
  // The reference to #12 is kept even though #12 is never defined; the last check confirms it does
  // not exist, so a dangling reference does not stop parsing.
  EXPECT_EQ(a[2].ref, 12u);
  EXPECT_EQ(a[3].v, "l'eau");
  EXPECT_EQ(a[4].sorte, ValeurStep::Sorte::Enum);
  EXPECT_EQ(a[4].v, "T");
  ASSERT_EQ(a[5].liste.size(), 2u);
  // Real numbers keep their source text ("2.5E-1") instead of being normalised.
  EXPECT_EQ(a[5].liste[1].liste[0].v, "2.5E-1");
  EXPECT_EQ(a[6].sorte, ValeurStep::Sorte::Type);
  EXPECT_EQ(a[6].v, "IFCLENGTHMEASURE");
  // A typed value keeps its type name in v and its argument in its own list.
  EXPECT_EQ(a[6].liste[0].v, "2.5");
  EXPECT_EQ(a[7].v, "0F");
  EXPECT_TRUE(a[8].liste.empty());
  // deType indexes instance ids by their entity type.
  EXPECT_EQ(f.deType("IFCX"), std::vector<std::uint64_t>{7});
  EXPECT_FALSE(f.existe(12));
}

TEST(Step, TextesCodes) {
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"Cr\\X2\\00E8\\X0\\me", "Crème"},
      {"\\X2\\D83DDE00\\X0\\", "😀"},
      {"\\X4\\0001F600\\X0\\!", "😀!"},
      {"B\\X\\E2timent", "Bâtiment"},
      {"\\S\\i", "é"},
      {"a\\\\b", "a\\b"},
      {"l''eau", "l'eau"},
      {"sans code", "sans code"},
  };
  // The raw input is streamed on failure, so the failing case names itself.
  for (const auto& [brut, attendu] : cas) EXPECT_EQ(decoderTexteStep(brut), attendu) << brut;
}

// Each malformed input must throw ErreurStep whose message contains the given fragment. The 100000
// opening parentheses must end with a nesting-depth error. A second #2 is refused even with #1
// defined in between.
TEST(Step, EntreesMalformees) {
  const std::string profond(100000, '(');
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"hello", "pas un fichier STEP"},
      {"ISO-10303-21;\nHEADER;ENDSEC;", "section DATA absente"},
      {step("#1=IFCX('jamais fermée);"), "chaîne non terminée"},
      {step("#1=IFCX(1,2"), "« , » ou « ) » attendu"},
      {step("#1=IFCX(#);"), "référence illisible"},
      {step("#1=IFCX(%);"), "valeur illisible"},
      {step("1=IFCX();"), "instance attendue"},
      {step("#1=;"), "corps d'instance illisible pour #1"},
      {step("#1=IFCX(" + profond + ");"), "imbrication trop profonde"},
      {step("#2=IFCX();\n#1=IFCY();\n#2=IFCZ();"), "#2 définie deux fois"},
  };
  for (const auto& [texte, message] : cas) {
    try {
      FichierStep::lire(texte);
      // Reaching this line means the input was accepted. The text is cut to 80 characters so the
      // deep-nesting case does not flood the output.
      ADD_FAILURE() << "accepté : " << texte.substr(0, 80);
    } catch (const ErreurStep& e) {
      // Only a substring is checked, so the message may carry more context around the fragment.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// lireModeleIfc turns failures into ErreurIfc codes. Non-STEP text and a STEP file declaring a
// non-IFC schema (AP214) give ifc.pasIfc. Broken STEP syntax, such as an unclosed instance or an
// unterminated string, gives ifc.illisible.
TEST(ModeleIfc, RefusesParCode) {
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"hello", "ifc.pasIfc"},
      {"ISO-10303-21;HEADER;FILE_SCHEMA(('AP214'));ENDSEC;DATA;ENDSEC;", "ifc.pasIfc"},
      {step("#1=IFCWALL('a',$,'Mur',$,$,$,$,$"), "ifc.illisible"},
      {step("#1=IFCWALL('a);"), "ifc.illisible"},
  };
  for (const auto& [texte, code] : cas) {
    try {
      lireModeleIfc(texte);
      ADD_FAILURE() << texte;
    } catch (const ErreurIfc& e) {
      EXPECT_EQ(e.detail().code, code) << texte;
    }
  }
}

// Reading must finish and still keep the single wall. The graph has a storey aggregated into
// itself, a relation #5 that aggregates itself, a type relation pointing at #98 (never defined),
// and a material list #8 whose only member is itself, so no material name comes out.
TEST(ModeleIfc, ReferencesManquantesEtCyclesSansEffet) {
  // A wall contained in a storey that is aggregated into itself, typed by a missing instance.
  const ModeleIfc m = lireModeleIfc(
      step("#1=IFCBUILDINGSTOREY('S',$,'N1',$,$,$,$,$,.ELEMENT.,$);\n#2=IFCRELAGGREGATES('A',$,$,$,#1,(#1));\n"
           "#3=IFCWALL('W',$,'Mur',$,$,$,#99,$,$);\n#4=IFCRELCONTAINEDINSPATIALSTRUCTURE('C',$,$,$,(#3),#5);\n"
           "#5=IFCRELAGGREGATES('B',$,$,$,#3,(#5));\n#6=IFCRELDEFINESBYTYPE('T',$,$,$,(#3),#98);\n"
           "#7=IFCRELASSOCIATESMATERIAL('M',$,$,$,(#3),#8);\n#8=IFCMATERIALLIST((#8));"));
  ASSERT_EQ(m.elements.size(), 1u);
  EXPECT_EQ(m.elements[0].nom, "Mur");
  EXPECT_FALSE(m.elements[0].materiau);
}

// Each case gives unit definitions and the expected Length, NetArea and GrossWeight for raw values
// of 2500, 3 and 4. Everything is converted to metres, square metres and kilograms. Millimetres:
// 2500 → 2.5, 3 mm² → 0.000003, 4 kg → 4. Centimetres and grams: 2500 → 25, 3 → 3, 4 g → 0.004.
// Foot: 2500 × 0.3048 = 762.
TEST(ModeleIfc, Unites) {
  struct Cas {
    std::string unites;
    const char* longueur;
    const char* surface;
    const char* masse;
  };
  const std::vector<Cas> cas = {
      {"#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);#2=IFCSIUNIT(*,.AREAUNIT.,.MILLI.,.SQUARE_METRE.);"
       "#3=IFCSIUNIT(*,.MASSUNIT.,.KILO.,.GRAM.);",
       "2.5", "0.000003", "4"},
      {"#1=IFCSIUNIT(*,.LENGTHUNIT.,.CENTI.,.METRE.);#2=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);"
       "#3=IFCSIUNIT(*,.MASSUNIT.,$,.GRAM.);",
       "25", "3", "0.004"},
      // A foot of 0.3048 m, defined through a conversion-based unit.
      {"#1=IFCCONVERSIONBASEDUNIT(#9,.LENGTHUNIT.,'FOOT',#8);#8=IFCMEASUREWITHUNIT(IFCLENGTHMEASURE(0.3048),#7);"
       "#7=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);#9=IFCDIMENSIONALEXPONENTS(1,0,0,0,0,0,0);"
       "#2=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);#3=IFCSIUNIT(*,.MASSUNIT.,.KILO.,.GRAM.);",
       "762", "3", "4"},
  };
  // The units reach the model through IFCUNITASSIGNMENT #4, which the project references. The
  // quantities reach the beam through IFCRELDEFINESBYPROPERTIES.
  for (const Cas& c : cas) {
    const ModeleIfc m = lireModeleIfc(
        step(c.unites +
             "#4=IFCUNITASSIGNMENT((#1,#2,#3));#5=IFCPROJECT('P',$,'Projet',$,$,$,$,$,#4);"
             "#10=IFCBEAM('B',$,'Poutre',$,$,$,$,$,$);#11=IFCELEMENTQUANTITY('Q',$,'Qto',$,$,(#12,#13,#14));"
             "#12=IFCQUANTITYLENGTH('Length',$,$,2500.);#13=IFCQUANTITYAREA('NetArea',$,$,3.);"
             "#14=IFCQUANTITYWEIGHT('GrossWeight',$,$,4.);#15=IFCRELDEFINESBYPROPERTIES('R',$,$,$,(#10),#11);"));
    ASSERT_EQ(m.elements.size(), 1u);
    const ElementIfc& e = m.elements[0];
    EXPECT_EQ(quantite(e, "Length")->valeur, d(c.longueur)) << c.unites;
    EXPECT_EQ(quantite(e, "NetArea")->valeur, d(c.surface)) << c.unites;
    EXPECT_EQ(quantite(e, "GrossWeight")->valeur, d(c.masse)) << c.unites;
  }
}

TEST(ModeleIfc, MaquetteEnMillimetres) {
  // The fixture is a millimetre model, yet the figures below are read back in metres (width 0.2,
  // length 5, elevation 3).
  const ModeleIfc m = lireModeleIfc(fixture("maison-ifc2x3-mm.ifc"));
  EXPECT_EQ(m.schema, "IFC2X3");
  EXPECT_EQ(m.projet, "Maison Crème");
  // Sorted by elevation, the storey without one last.
  ASSERT_EQ(m.etages.size(), 3u);
  EXPECT_EQ(m.etages[0].nom, "RDC");
  EXPECT_EQ(m.etages[1].nom, "R+1");
  EXPECT_EQ(*m.etages[1].elevation, d("3"));
  EXPECT_EQ(m.etages[2].nom, "Combles");
  EXPECT_FALSE(m.etages[2].elevation);
  ASSERT_EQ(m.elements.size(), 12u);
  const ElementIfc& mur = m.elements[0];
  EXPECT_EQ(mur.classe, "IFCWALL");
  EXPECT_EQ(*mur.etage, "RDC");
  EXPECT_EQ(*mur.materiau, "Brique terre cuite");
  EXPECT_EQ(quantite(mur, "Width")->valeur, d("0.2"));
  EXPECT_EQ(quantite(mur, "Length")->valeur, d("5"));
  // jeu records the name of the quantity set a quantity came from.
  EXPECT_EQ(quantite(mur, "NetSideArea")->jeu, "Qto_WallBaseQuantities");
  const ElementIfc& porte = m.elements[4];
  EXPECT_EQ(porte.nom, "P3");  // no Name: the Tag
  EXPECT_EQ(porte.typeNom, "Porte isoplane");
  EXPECT_EQ(*porte.materiau, "Bois rouge");  // from its type
  EXPECT_EQ(porte.dimensions->first, d("0.9"));
  EXPECT_EQ(porte.dimensions->second, d("2.1"));
  EXPECT_EQ(*porte.etage, "R+1");
  const ElementIfc& pan = m.elements[9];
  EXPECT_EQ(pan.nom, "Pan 1");
  // agregePar holds the name of the aggregating element, not its id.
  EXPECT_EQ(*pan.agregePar, "T1");
  EXPECT_EQ(*pan.etage, "Combles");
  // decompose marks element 8 as an element made of parts.
  EXPECT_TRUE(m.elements[8].decompose);
}

TEST(PropositionIfc, MaquetteEnMillimetres) {
  // Runs the proposal on the same fixture. Twelve elements are read; one is a marker and one is
  // decomposed.
  const PropositionIfc p = proposerIfc(lireModeleIfc(fixture("maison-ifc2x3-mm.ifc")));
  EXPECT_EQ(p.elementsLus, 12);
  EXPECT_EQ(p.elementsReperes, 1);
  EXPECT_EQ(p.elementsDecomposes, 1);
  struct Attendu {
    const char* designation;
    const char* unite;
    const char* quantite;
    std::vector<std::string> alertes;
    bool retenu;
    std::size_t lignes;
  };
  // The roof item carries quantite_partielle and has two lines; the merge test below shows its
  // second line has an empty formula. The miscellaneous item is proposed but not kept by default.
  const std::vector<Attendu> attendus = {
      {"Maçonnerie – ép. 20 cm", "m²", "25", {}, true, 2},
      {"Couverture", "m²", "40", {"quantite_partielle"}, true, 2},
      {"Cloisons – ép. 8 cm", "m²", "7.25", {}, true, 1},
      {"Porte – bois – 0,9 × 2,1 m – Porte isoplane", "u", "3", {}, true, 3},
      {"Fenêtre", "u", "1", {}, true, 1},
      {"Élément divers", "u", "1", {}, false, 1},
  };
  ASSERT_EQ(p.postes.size(), attendus.size());
  for (std::size_t i = 0; i < attendus.size(); ++i) {
    const PosteIfc& x = p.postes[i];
    // Designations use the French defaults, so dimensions print with decimal commas (0,9 × 2,1 m).
    EXPECT_EQ(designationPosteIfc(x, textesIfcParDefaut()), attendus[i].designation);
    EXPECT_EQ(x.unite, attendus[i].unite) << i;
    EXPECT_EQ(x.quantite, d(attendus[i].quantite)) << i;
    EXPECT_EQ(x.alertes, attendus[i].alertes) << i;
    EXPECT_EQ(x.retenuParDefaut, attendus[i].retenu) << i;
    EXPECT_EQ(x.lignes.size(), attendus[i].lignes) << i;
  }
  // source names the exported quantity that fed the item.
  EXPECT_EQ(*p.postes[0].source, "NetSideArea");
  // Lines are ordered by storey, so the RDC wall comes first.
  EXPECT_EQ(p.postes[0].lignes[0].designation, "Mur 1");  // RDC before R+1
  EXPECT_EQ(p.postes[3].materiauLu, "Bois rouge");
  // Lines by storey: the two doors of RDC, then the one of R+1.
  EXPECT_EQ(*p.postes[3].lignes[2].etage, "R+1");
  // An item fed by a named quantity gets a note naming it; an item counted in units gets the
  // counting note.
  EXPECT_EQ(notePosteIfc(p.postes[0], textesIfcParDefaut()), "Quantité tirée de la maquette IFC (NetSideArea).");
  EXPECT_EQ(notePosteIfc(p.postes[3], textesIfcParDefaut()), "Décompte des éléments de la maquette IFC.");
}

// A table of classification cases: class, material, predefined type, optional exported Width and
// aggregation flag, mapped to the expected work type.
TEST(PropositionIfc, Classement) {
  struct Cas {
    std::string classe, materiau, predefini;
    const char* largeur;  // exported Width, or null
    bool agrege;
    const char* ouvrage;  // null: left out
  };
  // For brick walls, thickness decides the work type: Width 0.08 gives cloisons, 0.2 gives
  // maconnerie. A FLOOR slab that is aggregated goes to toiture. "Ferraillage" goes to poteaux
  // while "Fer plat" goes to charpente. An aggregated plate yields no item at all.
  const std::vector<Cas> cas = {
      {"IFCWALL", "Béton armé", "", nullptr, false, "voiles"},
      {"IFCWALL", "Plaque de plâtre BA13", "", nullptr, false, "cloisons"},
      {"IFCWALL", "Brique", "", "0.08", false, "cloisons"},
      {"IFCWALL", "Brique", "", "0.2", false, "maconnerie"},
      {"IFCSLAB", "Concrete", "ROOF", nullptr, false, "toiture"},
      {"IFCSLAB", "Concrete", "FLOOR", nullptr, true, "toiture"},
      {"IFCSLAB", "Concrete", "FLOOR", nullptr, false, "dalles"},
      {"IFCBEAM", "Steel S235", "", nullptr, false, "charpente"},
      {"IFCBEAM", "Glulam GL24h", "", nullptr, false, "charpente"},
      {"IFCBEAM", "C25/30", "", nullptr, false, "poutres"},
      {"IFCCOLUMN", "Fer plat", "", nullptr, false, "charpente"},
      {"IFCCOLUMN", "Ferraillage", "", nullptr, false, "poteaux"},
      {"IFCPLATE", "", "", nullptr, true, nullptr},
      {"IFCPLATE", "", "", nullptr, false, "plaques"},
      {"IFCSPACE", "", "", nullptr, false, "surfaces_locaux"},
      {"IFCCHIMNEY", "", "", nullptr, false, "elements_divers"},
  };
  for (const Cas& c : cas) {
    ModeleIfc m;
    ElementIfc e;
    e.classe = c.classe;
    e.globalId = "G";
    e.nom = "E";
    e.predefini = c.predefini;
    if (!c.materiau.empty()) e.materiau = c.materiau;
    // The fields are name, kind, value, set, and an empty calculation tag.
    if (c.largeur) e.quantites.push_back({"Width", "longueur", d(c.largeur), "Qto", ""});
    if (c.agrege) e.agregePar = "TOUT";
    m.elements.push_back(e);
    const PropositionIfc p = proposerIfc(m);
    // When the work type is null, the element gives no item and is counted as decomposed.
    if (!c.ouvrage) {
      EXPECT_TRUE(p.postes.empty()) << c.classe;
      EXPECT_EQ(p.elementsDecomposes, 1);
    } else {
      ASSERT_EQ(p.postes.size(), 1u) << c.classe << " " << c.materiau;
      EXPECT_EQ(p.postes[0].ouvrage, c.ouvrage) << c.classe << " " << c.materiau;
    }
  }
}

// estRepere is called with an empty second argument. The false cases are names that share letters
// with marker words but must not be treated as markers. "Basepoint" written as one word still
// counts.
TEST(PropositionIfc, Reperes) {
  const std::vector<std::pair<std::string, bool>> cas = {
      {"Project Base Point", true},
      {"Point de base", true},
      {"Géoréférencement", true},
      {"geo-ref 1", true},
      {"Survey Point", true},
      {"Nord", true},
      {"Repère", true},
      {"Citerne", false},
      {"Northumberland", false},
      {"Originale table", false},
      {"Basepoint", true},
  };
  for (const auto& [nom, repere] : cas) EXPECT_EQ(estRepere(nom, ""), repere) << nom;
}

// The fixture has no quantity sets, and meshes are supplied for elements 20 and 30. The profile
// figures win anyway (NetVolume 4.8, not 4.9) and are tagged "profil". The expected values agree
// with each other: 24 × 0.2 = 4.8, and 6 × 0.2 = 1.2 for the side area.
TEST(GeometrieIfc, ProfilsExactsSansJeuDeQuantites) {
  ModeleIfc m = lireModeleIfc(fixture("atelier-ifc4-sans-quantites.ifc"));
  ASSERT_EQ(m.elements.size(), 2u);
  // Meshes give rounder figures; the exact profile ones take precedence.
  std::map<std::uint64_t, QuantitesGeometriques> maillages;
  maillages[20].volume = d("4.9");
  maillages[30].volume = d("0.52");
  maillages[30].surfaceLaterale = d("2.6");
  ajouterQuantitesGeometriques(m, maillages);
  struct Attendu {
    std::size_t element;
    const char* nom;
    const char* valeur;
  };
  for (const Attendu& a : std::vector<Attendu>{{0, "NetVolume", "4.8"},
                                               {0, "NetArea", "24"},
                                               {0, "NetFloorArea", "24"},
                                               {0, "NetSideArea", "1.2"},
                                               {0, "Depth", "0.2"},
                                               {0, "Length", "6"},
                                               {1, "NetVolume", "0.5"},
                                               {1, "NetSideArea", "2.5"},
                                               {1, "NetArea", "1"},
                                               {1, "Length", "5"}}) {
    const QuantiteIfc* q = quantite(m.elements[a.element], a.nom);
    ASSERT_TRUE(q) << a.nom;
    EXPECT_EQ(q->valeur, d(a.valeur)) << a.element << " " << a.nom;
    EXPECT_EQ(q->calcul, "profil") << a.nom;
  }
  // An item built from geometric quantities carries quantite_geometrie and no source quantity
  // name.
  const PropositionIfc p = proposerIfc(m);
  ASSERT_EQ(p.postes.size(), 2u);
  EXPECT_EQ(designationPosteIfc(p.postes[0], textesIfcParDefaut()), "Béton armé pour dalles – ép. 20 cm");
  EXPECT_EQ(p.postes[0].quantite, d("4.8"));
  EXPECT_EQ(p.postes[0].alertes, std::vector<std::string>{"quantite_geometrie"});
  EXPECT_FALSE(p.postes[0].source);
  EXPECT_EQ(notePosteIfc(p.postes[1], textesIfcParDefaut()),
            "Quantités calculées sur la géométrie de la maquette IFC, à vérifier.");
}

// Elements are built by hand with ids 1 and 2, which are the keys of the mesh map. The wall's mesh
// is tagged "maillage". The slab's Depth comes from volume over top area: 1.2 / 6 = 0.2.
TEST(GeometrieIfc, MaillageSeulEtRapportsSansDiviseur) {
  ModeleIfc m;
  ElementIfc mur;
  mur.id = 1;
  mur.classe = "IFCWALL";
  ElementIfc dalle;
  dalle.id = 2;
  dalle.classe = "IFCSLAB";
  m.elements = {mur, dalle};
  std::map<std::uint64_t, QuantitesGeometriques> maillages;
  maillages[1].volume = d("2.7");  // no lateral area: no Width
  maillages[2].volume = d("1.2");
  maillages[2].surfaceDessus = d("6");
  ajouterQuantitesGeometriques(m, maillages);
  EXPECT_FALSE(quantite(m.elements[0], "Width"));
  EXPECT_EQ(quantite(m.elements[0], "NetVolume")->calcul, "maillage");
  EXPECT_EQ(quantite(m.elements[1], "Depth")->valeur, d("0.2"));
}

// Worked terms. IPE600: 2·0.22·0.019 = 0.00836, (0.6 − 0.038)·0.012 = 0.006744 and 0.024² =
// 0.000576. IPE200: 2·0.1·0.0085 = 0.0017, (0.2 − 0.017)·0.0056 = 0.0010248 and 0.012² = 0.000144.
TEST(GeometrieIfc, ProfilsDuCorpus) {
  // IPE600 (b 220, h 600, web 12, flange 19, fillet 24 mm), 10 m: area 2·b·tf + (h − 2tf)·tw + (4 − π)·r².
  const Decimal aireIpe600 = d("0.00836") + d("0.006744") + (d("4") - d("3.14159265358979")) * d("0.000576");
  // IPE200 (100, 200, 5.6, 8.5, 12 mm), 2 m, in a model in millimetres.
  const Decimal aireIpe200 = d("0.0017") + d("0.0010248") + (d("4") - d("3.14159265358979")) * d("0.000144");
  struct Cas {
    const char* fichier;
    Decimal volume;
  };
  for (const Cas& c : std::vector<Cas>{{"beam-extruded-solid.ifc", aireIpe600 * d("10")},
                                       {"column-extruded-solid.ifc", aireIpe200 * d("2")},
                                       {"wall-standard-case.ifc", d("2.7")}}) {
    const ModeleIfc m = lireModeleIfc(corpus(c.fichier));
    ASSERT_EQ(m.elements.size(), 1u) << c.fichier;
    ASSERT_TRUE(m.elements[0].profil.volume) << c.fichier;
    // Relative deviation |read − expected| / expected; it must stay under 0.1 %.
    const Decimal ecart = (*m.elements[0].profil.volume - c.volume).abs() / c.volume;
    EXPECT_LT(ecart, d("0.001")) << c.fichier << " " << m.elements[0].profil.volume->toString();
  }
  // The slab with openings is left to the mesh.
  const ModeleIfc trouee = lireModeleIfc(corpus("slab-openings.ifc"));
  EXPECT_FALSE(trouee.elements.at(0).profil.volume);
}

TEST(GeometrieIfc, AiresDesProfils) {
  struct Cas {
    std::string profil;
    const char* aire;
  };
  const std::string pi = "3.141592653589793238462643383279502884197";
  const std::vector<Cas> cas = {
      {"IFCRECTANGLEPROFILEDEF(.AREA.,$,$,2.,3.)", "6"},
      {"IFCCIRCLEPROFILEDEF(.AREA.,$,$,1.)", "3.141592653589793238462643383279502884197"},
      {"IFCCIRCLEHOLLOWPROFILEDEF(.AREA.,$,$,2.,1.)", "9.424777960769379715387930149838508652591"},
      {"IFCRECTANGLEHOLLOWPROFILEDEF(.AREA.,$,$,4.,3.,0.5,$,$)", "6"},
      {"IFCLSHAPEPROFILEDEF(.AREA.,$,$,4.,3.,1.,$,$,$)", "6"},
      {"IFCTSHAPEPROFILEDEF(.AREA.,$,$,4.,3.,1.,1.,$,$,$,$,$)", "6"},
      {"IFCUSHAPEPROFILEDEF(.AREA.,$,$,4.,3.,1.,1.,$,$,$)", "8"},
      {"IFCZSHAPEPROFILEDEF(.AREA.,$,$,4.,3.,1.,1.,$,$)", "8"},
      {"IFCCSHAPEPROFILEDEF(.AREA.,$,$,4.,3.,1.,$,$)", "8"},
      {"IFCISHAPEPROFILEDEF(.AREA.,$,$,0.22,0.6,0.012,0.019,$,$,$)", "0.015104"},
      {"IFCISHAPEPROFILEDEF(.AREA.,$,$,0.22,0.6,0.012,0.019,$,$,0.1)", ""},  // tapered flanges: mesh
      {"IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#2)", ""},
  };
  for (const Cas& c : cas) {
    const FichierStep f = FichierStep::lire(step("#1=" + c.profil + ";"));
    // The instance is dereferenced without a check; each case defines #1.
    const auto a = aireProfil(*f.instance(1));
    if (*c.aire == '\0') {
      EXPECT_FALSE(a) << c.profil;
    } else {
      ASSERT_TRUE(a) << c.profil;
      // Both sides are rounded to 30 places before comparing, since the expected strings carry 40
      // digits.
      EXPECT_EQ(a->roundToPlaces(30), d(c.aire).roundToPlaces(30)) << c.profil;
    }
  }
}

// Merges the fixture proposal into a take-off that already has lot "l0" with code "1". Every item
// kept by default is merged except windows.
TEST(FusionIfc, LotsPostesEtLignes) {
  const PropositionIfc p = proposerIfc(lireModeleIfc(fixture("maison-ifc2x3-mm.ifc")));
  std::set<std::string> retenus;
  for (const PosteIfc& x : p.postes)
    if (x.retenuParDefaut && x.ouvrage != "fenetres") retenus.insert(x.cle);
  // The counter sits behind a shared_ptr so every copy of the generator shares one count, and the
  // second merge keeps numbering from where the first stopped.
  auto n = std::make_shared<int>(0);
  const GenerateurId ids = [n] { return "n" + std::to_string(++*n); };
  Valeur depart = inserer(metreVide(), nouveauLot("l0", kRacine, Valeur::objet({{"code", "1"}})), 0);
  std::vector<std::pair<std::string, std::string>> rappels;
  // The callback records each (c, id) pair it receives; four calls are expected.
  const Valeur m = fusionnerIfc(depart, p, retenus, ModeImport::Ajouter, textesIfcParDefaut(), ids,
                                [&](const std::string& c, const std::string& id) { rappels.emplace_back(c, id); });
  const auto& lots = enfantsDe(m, kRacine);
  // New lots are numbered after the existing one, so gros œuvre gets code 2 and its first item
  // 2.1.
  ASSERT_EQ(lots.size(), 5u);  // the existing lot, gros œuvre, charpente, cloisons, menuiseries
  const Valeur& go = *noeudDe(m, lots[1].texte());
  EXPECT_EQ(go["code"].texte(), "2");
  EXPECT_EQ(go["designation"].texte(), "Gros œuvre");
  const Valeur& poste = *noeudDe(m, enfantsDe(m, lots[1].texte())[0].texte());
  EXPECT_EQ(poste["code"].texte(), "2.1");
  EXPECT_EQ(poste["unite"].texte(), "m²");
  EXPECT_EQ(poste["origine"].texte(), "importee");
  const auto& lignes = enfantsDe(m, poste["id"].texte());
  ASSERT_EQ(lignes.size(), 2u);
  const Valeur& ligne = *noeudDe(m, lignes[0].texte());
  // A line's designation joins the element name and its storey with " · "; the element's own id
  // goes to referencePlan.
  EXPECT_EQ(ligne["designation"].texte(), "Mur 1 · RDC");
  EXPECT_EQ(ligne["referencePlan"].texte(), "W1");
  EXPECT_EQ(ligne["formule"].texte(), "12.5");
  // The roof slab without a quantity: an empty formula to complete.
  const Valeur& toiture = *noeudDe(m, enfantsDe(m, lots[2].texte())[0].texte());
  EXPECT_EQ((*noeudDe(m, enfantsDe(m, toiture["id"].texte())[1].texte()))["formule"].texte(), "");
  const Valeur& portes = *noeudDe(m, enfantsDe(m, lots[4].texte())[0].texte());
  // Each door becomes its own line with a count of 1.
  EXPECT_EQ((*noeudDe(m, enfantsDe(m, portes["id"].texte())[0].texte()))["nombre"].texte(), "1");
  EXPECT_EQ(rappels.size(), 4u);
  // Replacing starts from an empty take-off.
  const Valeur r = fusionnerIfc(depart, p, retenus, ModeImport::Remplacer, textesIfcParDefaut(), ids);
  // Replace mode drops the existing lot and keeps only the four lots built from the proposal.
  EXPECT_EQ(enfantsDe(r, kRacine).size(), 4u);
}

// Designations take their words from a page dictionary: work names, material names, a thickness
// template with {{cm}}, and the decimal mark. 0.15 m becomes "15 cm". The material "autre" is left
// out of the masonry designation.
TEST(PropositionIfc, DesignationsDansLaLangueDeLaPage) {
  PosteIfc porte;
  porte.ouvrage = "portes";
  porte.materiau = "bois";
  porte.dimensions = std::pair(d("0.9"), d("2.1"));
  porte.typeNom = "Isoplane";
  PosteIfc mur;
  mur.ouvrage = "maconnerie";
  mur.materiau = "autre";
  mur.epaisseur = d("0.15");
  const Valeur anglais = Valeur::depuisJson(
      R"({"ouvrages": {"portes": "Door", "maconnerie": "Masonry"}, "materiaux": {"bois": "timber"},
          "epaisseur": "{{cm}} cm thick", "virgule": "."})");
  EXPECT_EQ(designationPosteIfc(porte, anglais), "Door – timber – 0.9 × 2.1 m – Isoplane");
  EXPECT_EQ(designationPosteIfc(mur, anglais), "Masonry – 15 cm thick");
  // Words the page leaves out come from the French defaults.
  EXPECT_EQ(designationPosteIfc(porte, Valeur()), "Porte – bois – 0,9 × 2,1 m – Isoplane");
}

/*
 * Tests three steps of measuring on plans. First, scales are read from page texts, ranked by
 * frequency, with look-alikes such as dates and inch fractions rejected. Second, points clicked on
 * a page become a length, area or count under a calibration, either a plan scale or a measured
 * standard. Third, chosen measurements are merged into a take-off as one lot per source, one poste
 * and one line per measurement, and invalid measurements are refused.
 */
#include "core/messages.hpp"
#include "imports/echelles.hpp"
#include "imports/fusion_mesures.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace ovrelia;

TEST(EchellesDePage, TextesDePage) {
  struct Cas {
    const char* nom;
    std::vector<std::string> textes;
    // The expected denominators are listed in the order `echellesDansTextes` returns them.
    std::vector<long long> attendues;  // in the order offered
  };
  // Worked cases: 1:100 appears three times against 1:20 once, so 100 comes first. "1:2" and
  // "1:10000" fall outside the bounds while 1:5000 stays. "21:100" is not read as 1:100. Imperial
  // scales give 12 inches over the fraction: 1/4" gives 48, 3/16" gives 64 and 1" = 20' gives 240.
  // 5/16" would give 38.4, which is not a whole number, so it is dropped.
  const std::vector<Cas> cas = {
      {"cartouche", {"ECHELLE 1/50"}, {50}},
      {"la plus fréquente d'abord", {"1:20", "Plan 1:100", "Coupe 1 : 100", "1/100"}, {100, 20}},
      {"hors bornes", {"1:2", "1:10000", "détail 1:5000"}, {5000}},
      {"précédée d'un chiffre", {"21:100", "3.1:50", "1:100.5"}, {}},
      {"date", {"Indice B du 1/12/2024", "le 1/12 /2024"}, {}},
      {"fraction de pouce", {"1/8\" plaque", "1/8 in", "1/10''"}, {}},
      {"impériale", {"1/4\" = 1'-0\"", "1/8″ = 1′", "3/16\"=1'-0\"", "1\" = 20'"}, {48, 96, 64, 240}},
      {"impériale non entière", {"5/16\" = 1'-0\""}, {}},
  };
  for (const Cas& c : cas) {
    std::vector<long long> lues;
    for (const EchelleLue& e : echellesDansTextes(c.textes)) lues.push_back(e.denominateur);
    EXPECT_EQ(lues, c.attendues) << c.nom;
  }
  // Repeats inside one text count too: the two texts give 1:100 three times, so its entry has
  // `nombre` 3, and 1:20 is the second entry.
  const auto e = echellesDansTextes({"1:100", "1:100 et 1:100", "1:20"});
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].nombre, 3);
}

TEST(EchellesDePage, CalibrationsEtValeurs) {
  struct Cas {
    const char* nom;
    Calibration c;
    std::string type;
    std::vector<PointPage> points;
    std::optional<std::string> valeur;
  };
  // Page units are 1/72 inch. 72 units is 0.0254 m, times 100 gives 2.54. A 144 by 72 rectangle is
  // 0.0508 by 0.0254 m, times 50² gives 3.2258, shown as "3.226". "12,5" is read as 12.5, so 720
  // units (0.254 m) gives 3.175. The standard gives 5/200 = 0.025 m per unit over a path of 50 +
  // 40 units, which is 2.25.
  const std::vector<Cas> cas = {
      {"un pouce au 1:100", {"plan", "100", 0, ""}, "longueur", {{0, 0}, {72, 0}}, "2.54"},
      {"rectangle au 1:50", {"plan", "50", 0, ""}, "surface", {{0, 0}, {144, 0}, {144, 72}, {0, 72}}, "3.226"},
      {"virgule décimale", {"plan", "12,5", 0, ""}, "longueur", {{0, 0}, {0, 720}}, "3.175"},
      {"étalon", {"etalon", "", 200, "5,00"}, "longueur", {{0, 0}, {30, 40}, {30, 80}}, "2.25"},
      {"comptage sans échelle", {}, "comptage", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}, "7"},
      {"sans échelle", {}, "longueur", {{0, 0}, {1, 0}}, std::nullopt},
      {"échelle illisible", {"plan", "abc", 0, ""}, "longueur", {{0, 0}, {1, 0}}, std::nullopt},
      {"échelle nulle", {"plan", "0", 0, ""}, "longueur", {{0, 0}, {1, 0}}, std::nullopt},
      {"étalon négatif", {"etalon", "", 200, "-5"}, "longueur", {{0, 0}, {1, 0}}, std::nullopt},
      {"surface à deux points", {"plan", "50", 0, ""}, "surface", {{0, 0}, {1, 0}}, "0"},
  };
  for (const Cas& c : cas) EXPECT_EQ(valeurMesurePage(c.type, c.points, metresParUnite(c.c)), c.valeur) << c.nom;
  // The standard's real length divided by its page length: 5.00 / 200 = 0.025 metres per unit.
  EXPECT_EQ(metresParUnite({"etalon", "", 200, "5,00"})->toString(), "0.025");
}

namespace {

// The prefix lets a second merge draw ids distinct from the first, as in "m1" and "m2" against
// "n1" and "n2".
GenerateurId ids(const std::string& prefixe = "n") {
  auto n = std::make_shared<int>(0);
  return [n, prefixe] { return prefixe + std::to_string(++*n); };
}

// "code designation unite" per poste, then "nombre|longueur|largeur|formule|reference" per line.
std::vector<std::string> arbre(const Valeur& metre) {
  std::vector<std::string> s;
  for (const LigneSommaire& l : sommaire(metre)) {
    const Valeur& n = *l.noeud;
    s.push_back(l.type + " " + std::string(n["code"].texte()) + " " + std::string(n["designation"].texte()) +
                (l.type == "poste" ? " " + std::string(n["unite"].texte()) : ""));
    if (l.type == "poste")
      for (const Valeur* x : lignesDuPoste(metre, l.id))
        s.push_back(std::string((*x)["nombre"].texte()) + "|" + std::string((*x)["longueur"].texte()) + "|" +
                    std::string((*x)["largeur"].texte()) + "|" + std::string((*x)["formule"].texte()) + "|" +
                    std::string((*x)["designation"].texte()) + "|" + std::string((*x)["referencePlan"].texte()));
  }
  return s;
}

}  // namespace

TEST(FusionMesures, UnLotUnPosteEtUneLigneParMesure) {
  // For each measurement, the fields are read in order as reference, nature, value, designation,
  // height, coefficient and label.
  const std::vector<MesureChoisie> mesures = {
      {"MURS|longueur", "longueur", "42.5", "Maçonnerie", "3", "0,5", "Calque « MURS »"},
      {"MURS|longueur", "longueur", "42.5", "Chaînage", "", "", "Calque « MURS »"},
      {"Portes|blocs|P90", "blocs", "7", "Portes", "", "", "Calque « Portes »"},
      {"SOL|hachures", "hachures", "96", "Carrelage", "", "1,1", "Calque « SOL », zone encadrée"},
      {"pdf|p1|3", "blocs", "4", "Prises", "", "2", "Page 1, mesure 3 (1:50)"},
  };
  const Valeur metre = fusionnerMesures(metreVide(), mesures, ModeImport::Ajouter, "Plan rdc.dxf", ids());
  EXPECT_EQ(arbre(metre), (std::vector<std::string>{
                              "lot 1 Plan rdc.dxf",
                              "poste 1.1 Maçonnerie m²",
                              "0.5|42.5|3||Calque « MURS »|MURS|longueur",
                              "poste 1.2 Chaînage ml",
                              "|42.5|||Calque « MURS »|MURS|longueur",
                              "poste 1.3 Portes u",
                              "7||||Calque « Portes »|Portes|blocs|P90",
                              "poste 1.4 Carrelage m²",
                              "|||1.1*96|Calque « SOL », zone encadrée|SOL|hachures",
                              "poste 1.5 Prises u",
                              "|||2*4|Page 1, mesure 3 (1:50)|pdf|p1|3",
                          }));
  // A second lot after the first; replacing starts from an empty take-off.
  const Valeur deux = fusionnerMesures(metre, {mesures[2]}, ModeImport::Ajouter, "Plan R+1", ids("m"));
  // The appended lot, its poste and its line are the last three strings, so the lot sits at size
  // minus 3 and gets code 2.
  EXPECT_EQ(arbre(deux).back(), "7||||Calque « Portes »|Portes|blocs|P90");
  EXPECT_EQ(arbre(deux)[arbre(deux).size() - 3], "lot 2 Plan R+1");
  EXPECT_EQ(arbre(fusionnerMesures(metre, {mesures[2]}, ModeImport::Remplacer, "Plan R+1", ids()))[0],
            "lot 1 Plan R+1");
  // An empty measurement list leaves the take-off unchanged, even in `ModeImport::Remplacer`.
  EXPECT_TRUE(fusionnerMesures(metre, {}, ModeImport::Remplacer, "x", ids()).memeValeur(metre));
}

TEST(FusionMesures, MesuresRefusees) {
  struct Cas {
    const char* nom;
    MesureChoisie m;
  };
  // Each case must be refused with "import.mesureInvalide": a designation of spaces only, a height
  // with a unit ("3 m"), a coefficient written as an expression ("1+1"), an unaccepted nature
  // ("volume") and an empty value.
  for (const Cas& c : {Cas{"désignation vide", {"A|longueur", "longueur", "1", "  ", "", "", ""}},
                       Cas{"hauteur", {"A|longueur", "longueur", "1", "Mur", "3 m", "", ""}},
                       Cas{"coefficient", {"A|longueur", "longueur", "1", "Mur", "", "1+1", ""}},
                       Cas{"nature", {"A|x", "volume", "1", "Mur", "", "", ""}},
                       Cas{"valeur", {"A|longueur", "longueur", "", "Mur", "", "", ""}}}) {
    try {
      fusionnerMesures(metreVide(), {c.m}, ModeImport::Ajouter, "Plan", ids());
      ADD_FAILURE() << c.nom;
    } catch (const DonneeInvalide& e) {
      EXPECT_EQ(e.detail().code, "import.mesureInvalide") << c.nom;
    }
  }
}

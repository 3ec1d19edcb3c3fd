/*
 * Checks the DXF import. Helpers build group-code text, which goes through lirePlan and cadrer
 * into a PlanDxf. totaliser then groups its objects per layer, over the whole drawing or within a
 * box, and mesurer turns those layer totals into keyed measures with a value, a family and a
 * suggestion flag. Other tests cover the geometry on its own: polylines with bulges, ellipse
 * lengths, affine placements and OCS mapping, and hatch boundaries read by lireHachure. Text
 * decoding is checked by version and code page, along with the error codes carried by
 * DonneeInvalide for refused files.
 */
#include "core/messages.hpp"
#include "imports/dxf/decodage.hpp"
#include "imports/dxf/geometrie.hpp"
#include "imports/dxf/hachures.hpp"
#include "imports/dxf/lecture.hpp"
#include "imports/dxf/mesures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace ovrelia;
using namespace ovrelia::dxf;

namespace {

// A DXF text from (code, value) pairs.
std::string dxfDe(const std::vector<std::pair<int, std::string>>& paires) {
  // Each pair becomes two lines, the group code and then its value, as in ASCII DXF.
  std::ostringstream s;
  for (const auto& [c, v] : paires) s << c << "\n" << v << "\n";
  return s.str();
}

using Paires = std::vector<std::pair<int, std::string>>;

// HEADER with the given variables, then ENTITIES with the given pairs.
std::string dessin(const Paires& entites, const Paires& entete = {}, const Paires& avant = {}) {
  // A HEADER section is always written, even when it is empty. The `avant` pairs go between HEADER
  // and ENTITIES, which is where the tests put their TABLES and BLOCKS sections.
  Paires p = {{0, "SECTION"}, {2, "HEADER"}};
  p.insert(p.end(), entete.begin(), entete.end());
  p.insert(p.end(), {{0, "ENDSEC"}});
  p.insert(p.end(), avant.begin(), avant.end());
  p.insert(p.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
  p.insert(p.end(), entites.begin(), entites.end());
  p.insert(p.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return dxfDe(p);
}

// Runs cadrer after reading, so the tests can inspect the framing box cadre as well as the read
// data.
PlanDxf lire(const std::string& texte) {
  PlanDxf p = lirePlan(texte);
  cadrer(p);
  return p;
}

// Returns nullptr when no measure has that key; callers assert on it before dereferencing.
const MesurePlan* trouver(const std::vector<MesurePlan>& m, const std::string& cle) {
  for (const MesurePlan& x : m)
    if (x.cle == cle) return &x;
  return nullptr;
}

// Returns the error code of the DonneeInvalide raised by lirePlan, or an empty string when the
// read succeeds; any other exception goes on to the caller.
std::string codeDe(const std::string& texte) {
  try {
    lirePlan(texte);
  } catch (const DonneeInvalide& e) {
    return e.detail().code;
  }
  return "";
}

}  // namespace

TEST(GeometrieDxf, PolylignesArcsEllipses) {
  struct Cas {
    const char* nom;
    // Each vertex is x, y and a bulge, the bulge applying to the segment that leaves it.
    std::vector<Sommet> s;
    bool ferme;
    double longueur, surface;
  };
  const double pi = kPi;
  const std::vector<Cas> cas = {
      {"rectangle", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, true, 14, 12},
      // Bottom side a half circle of radius 2 outside the rectangle.
      {"demi-cercle", {{0, 0, 1}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, true, 10 + 2 * pi, 12 + 2 * pi},
      {"ouverte", {{0, 0, 0}, {3, 4, 0}, {3, 10, 0}}, false, 11, 0},
      // A quarter circle of radius 1 clockwise: the bulge's sign sets the side.
      {"quart", {{1, 0, -std::tan(pi / 8)}, {0, 1, 0}}, false, pi / 2, 0},
  };
  for (const Cas& c : cas) {
    const LongueurSurface m = mesurerPolyligne(c.s, c.ferme);
    EXPECT_NEAR(m.longueur, c.longueur, 1e-9) << c.nom;
    // Surface is checked only for closed outlines.
    if (c.ferme) {
      EXPECT_NEAR(m.surface, c.surface, 1e-9) << c.nom;
    }
  }
  // Equal axes of 2 over a full turn give the circle 2π × 2 = 4π; the half sweep below gives half
  // the length.
  EXPECT_NEAR(longueurEllipse(2, 2, 2 * pi), 4 * pi, 1e-12);
  EXPECT_NEAR(longueurEllipse(3, 1, 2 * pi), 13.3649, 1e-4);  // Ramanujan for a = 3, b = 1
  EXPECT_NEAR(longueurEllipse(3, 1, pi), 13.3649 / 2, 1e-4);
  // Bulged segment drawn on the right side: the half circle dips to y = -2.
  std::vector<Pt> d;
  // The points of the drawn segment are appended to d; bas starts at 0, so only points below the
  // axis lower it.
  dessinerPolyligne({{0, 0, 1}, {4, 0, 0}}, false, d);
  double bas = 0;
  for (const Pt& p : d) bas = std::min(bas, p.y);
  EXPECT_NEAR(bas, -2, 1e-9);
}

TEST(GeometrieDxf, PlacementsEtSystemesDeCoordonnees) {
  // Insert at (10, 5), rotated 90°, scaled 2, of a block whose base is (1, 0).
  const Affine m =
      Affine::translation(10, 5) * Affine::rotation(kPi / 2) * Affine::echelle(2, 2) * Affine::translation(-1, 0);
  // Factors apply right to left. (2, 0) shifted by (-1, 0) is (1, 0), scaled by 2 is (2, 0),
  // turned 90° is (0, 2), and moved by (10, 5) is (10, 7).
  const Pt p = m({2, 0});
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 7, 1e-12);
  // With -1 as the third argument the point comes out mirrored on x. With 1 it comes out
  // unchanged, even with 7 as the fourth argument, and exactly so, since the checks below use
  // EXPECT_EQ.
  const Pt miroir = depuisSco(0, 0, -1, 0)({3, 4});
  EXPECT_NEAR(miroir.x, -3, 1e-12);
  EXPECT_NEAR(miroir.y, 4, 1e-12);
  const Pt droit = depuisSco(0, 0, 1, 7)({3, 4});
  EXPECT_EQ(droit.x, 3);
  EXPECT_EQ(droit.y, 4);
}

TEST(HachuresDxf, ContoursEtIlots) {
  auto groupes = [](const Paires& p) {
    // The strings live in a static vector so that what each Paire takes from valeurs.back() stays
    // valid after the lambda returns. reserve keeps push_back from moving strings that are already
    // referenced. The list from one call is only valid until the next call, which clears it.
    static std::vector<std::string> valeurs;
    valeurs.clear();
    valeurs.reserve(p.size());
    std::vector<Paire> g;
    for (const auto& [c, v] : p) {
      valeurs.push_back(v);
      g.push_back({c, valeurs.back(), 0});
    }
    return g;
  };
  // A closed square polyline path without bulges: flags, bulge flag 0, closed flag 1, four corners
  // counter-clockwise, and no source objects.
  auto carre = [](double x, double y, double c, int drapeaux) {
    return Paires{{92, std::to_string(drapeaux)},
                  {72, "0"},
                  {73, "1"},
                  {93, "4"},
                  {10, std::to_string(x)},
                  {20, std::to_string(y)},
                  {10, std::to_string(x + c)},
                  {20, std::to_string(y)},
                  {10, std::to_string(x + c)},
                  {20, std::to_string(y + c)},
                  {10, std::to_string(x)},
                  {20, std::to_string(y + c)},
                  {97, "0"}};
  };
  auto hachure = [&](std::vector<Paires> chemins, const std::string& nombre = "") {
    // Layer SOL; the path count defaults to the real number of paths, unless `nombre` overrides it
    // to test false counts.
    Paires p = {{8, "SOL"}, {91, nombre.empty() ? std::to_string(chemins.size()) : nombre}};
    for (auto& c : chemins) p.insert(p.end(), c.begin(), c.end());
    p.insert(p.end(), {{75, "1"}, {76, "1"}});
    return p;
  };
  struct Cas {
    const char* nom;
    Paires groupes;
    double surface;
  };
  // For the island case, 10 × 10 minus the 2 × 2 island gives 96, whichever path comes first. The
  // edge path gives 25: its four line edges trace a 5 × 5 square.
  const std::vector<Cas> cas = {
      {"ilot", hachure({carre(0, 0, 10, 2 | 1), carre(4, 4, 2, 2)}), 96},
      // Neither path says it is outer: the larger one is.
      {"sans exterieur", hachure({carre(4, 4, 2, 2), carre(0, 0, 10, 2)}), 96},
      {"arêtes", hachure({{{92, "1"}, {93, "4"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {72, "1"},
                           {10, "5"}, {20, "0"}, {11, "5"}, {21, "5"}, {72, "1"}, {10, "5"}, {20, "5"}, {11, "0"},
                           {21, "5"}, {72, "1"}, {10, "0"}, {20, "5"}, {11, "0"}, {21, "0"}, {97, "0"}}}),
       25},
  };
  for (const Cas& c : cas) EXPECT_NEAR(lireHachure(groupes(c.groupes)).surface, c.surface, 1e-9) << c.nom;
  // Counts larger than the entity: an error, never a read past it or a huge allocation.
  for (const Paires& hostile : {hachure({carre(0, 0, 10, 3)}, "999999999"),
                                Paires{{91, "1"}, {92, "2"}, {72, "0"}, {93, "2000000000"}, {10, "0"}, {20, "0"}},
                                Paires{{91, "1"}, {92, "1"}, {93, "-5"}}}) {
    try {
      lireHachure(groupes(hostile));
      ADD_FAILURE() << "compte accepté";
    } catch (const DonneeInvalide& e) {
      EXPECT_EQ(e.detail().code, "dxf.compteInvalide");
    }
  }
}

TEST(LectureDxf, MesuresUnitesEtSuggestions) {
  // $INSUNITS 4 makes lengths millimetres: the 5000 wall line reads as 5 m, the 1000 square as 1
  // m², and the 2000 × 1000 hatch triangle as 1 m². The 100 line on COTATIONS reads as 0.1, with
  // no family and no suggestion. The circle of radius 100 reads as π × 0.1² ≈ 0.031. The second
  // MURS line has code 67 set, so it is counted in paper space and left out of the 5. The MTEXT
  // font group and paragraph break are removed from the text.
  const std::string texte =
      dessin({{0, "LINE"},    {8, "MURS"},  {10, "0"},         {20, "0"},
              {11, "5000"},   {21, "0"},    {0, "LWPOLYLINE"}, {8, "SOL"},
              {90, "4"},      {70, "1"},    {10, "0"},         {20, "0"},
              {10, "1000"},   {20, "0"},    {10, "1000"},      {20, "1000"},
              {10, "0"},      {20, "1000"}, {0, "HATCH"},      {8, "SOL"},
              {91, "1"},      {92, "3"},    {72, "0"},         {73, "1"},
              {93, "3"},      {10, "0"},    {20, "0"},         {10, "2000"},
              {20, "0"},      {10, "0"},    {20, "1000"},      {97, "0"},
              {75, "1"},      {0, "LINE"},  {8, "COTATIONS"},  {10, "0"},
              {20, "0"},      {11, "100"},  {21, "0"},         {0, "CIRCLE"},
              {8, "Poteaux"}, {10, "0"},    {20, "0"},         {40, "100"},
              {0, "LINE"},    {8, "MURS"},  {67, "1"},         {10, "0"},
              {20, "0"},      {11, "1"},    {21, "0"},         {0, "TEXT"},
              {8, "TEXTES"},  {10, "1"},    {20, "1"},         {1, "{\\fArial|b1;S\xE9jour}\\P%%C 20"}},
             {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "4"}});
  const PlanDxf p = lire(texte);
  EXPECT_EQ(p.version, "AC1015");
  // With $INSUNITS present, the unit in use is the declared one.
  EXPECT_EQ(uniteEnUsage(p), 4);
  EXPECT_EQ(p.objetsEspacePapier, 1);
  // The measures are computed for the whole drawing, with no box, in unit 4.
  const auto m = mesurer(totaliser(p, std::nullopt), 4);
  struct Attendu {
    const char* cle;
    const char* valeur;
    const char* famille;
    bool suggeree;
  };
  for (const Attendu& a : {Attendu{"MURS|longueur", "5", "murs", true}, Attendu{"SOL|contours", "1", "sols", false},
                           Attendu{"SOL|hachures", "1", "sols", true}, Attendu{"COTATIONS|longueur", "0.1", "", false},
                           Attendu{"Poteaux|contours", "0.031", "poteaux", true}}) {
    const MesurePlan* x = trouver(m, a.cle);
    ASSERT_NE(x, nullptr) << a.cle;
    EXPECT_EQ(x->valeur, a.valeur) << a.cle;
    EXPECT_EQ(x->famille, a.famille) << a.cle;
    EXPECT_EQ(x->suggeree, a.suggeree) << a.cle;
  }
  EXPECT_TRUE(calqueDHabillage("COTATIONS"));
  // An AC1015 file without code page is windows-1252: its accents are kept.
  EXPECT_EQ(p.textes, std::vector<std::string>{"Séjour Ø 20"});
}

TEST(LectureDxf, UniteDeduiteDeLaTaille) {
  struct Cas {
    double largeur;
    int unite;
  };
  // With no $INSUNITS the declared unit stays 0, and the unit in use is guessed from the drawing's
  // width, in the same codes: 35000 gives 4, 500 gives 5 and 40 gives 6.
  for (const Cas c : {Cas{35000, 4}, Cas{500, 5}, Cas{40, 6}}) {
    const PlanDxf p =
        lire(dessin({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, std::to_string(c.largeur)}, {21, "0"}}));
    EXPECT_EQ(p.unites, 0);
    EXPECT_EQ(uniteEnUsage(p), c.unite) << c.largeur;
  }
  // Twenty objects near the origin and one stray far away: the framing box ignores the stray.
  Paires e;
  // 2000 lines whose start x cycles from 0 to 49, so the cluster spans x from 0 to 50.
  for (int i = 0; i < 2000; ++i)
    e.insert(
        e.end(),
        {{0, "LINE"}, {8, "0"}, {10, std::to_string(i % 50)}, {20, "0"}, {11, std::to_string(i % 50 + 1)}, {21, "1"}});
  e.insert(e.end(), {{0, "LINE"}, {8, "0"}, {10, "1e7"}, {20, "0"}, {11, "1e7"}, {21, "1"}});
  const PlanDxf p = lire(dessin(e));
  // The framing box stays near the cluster, while the full box still reaches the stray's 1e7.
  EXPECT_LT(p.cadre[2], 100);
  EXPECT_EQ(p.boite[2], 1e7);
  // The unit follows the framed width, as in the 40-wide case, not the full box.
  EXPECT_EQ(uniteEnUsage(p), 6);
}

TEST(LectureDxf, BlocsAnonymesInsertionsEtImbrication) {
  // Block records 1f (P90), 20 (*U1) and 21 (*U2). Both anonymous records carry xdata pointing at
  // handle 1F, so their inserts count as P90; the upper-case "1F" still matches "1f".
  const Paires tables = {{0, "SECTION"},
                         {2, "TABLES"},
                         {0, "TABLE"},
                         {2, "BLOCK_RECORD"},
                         {0, "BLOCK_RECORD"},
                         {5, "1f"},
                         {2, "P90"},
                         {0, "BLOCK_RECORD"},
                         {5, "20"},
                         {2, "*U1"},
                         {1001, "AcDbBlockRepBTag"},
                         {1070, "1"},
                         {1005, "1F"},
                         {0, "BLOCK_RECORD"},
                         {5, "21"},
                         {2, "*U2"},
                         {1001, "AcDbBlockRepBTag"},
                         {1070, "1"},
                         {1005, "1F"},
                         {0, "ENDTAB"},
                         {0, "ENDSEC"},
                         {0, "SECTION"},
                         {2, "BLOCKS"},
                         {0, "BLOCK"},
                         {2, "*U1"},
                         {10, "0"},
                         {20, "0"},
                         {0, "LINE"},
                         {8, "0"},
                         {10, "0"},
                         {20, "0"},
                         {11, "1"},
                         {21, "0"},
                         {0, "ENDBLK"},
                         {0, "BLOCK"},
                         {2, "*U2"},
                         {10, "0"},
                         {20, "0"},
                         {0, "ENDBLK"},
                         // A block inserting itself: drawn once, then stopped.
                         {0, "BLOCK"},
                         {2, "BOUCLE"},
                         {10, "0"},
                         {20, "0"},
                         {0, "LINE"},
                         {8, "0"},
                         {10, "0"},
                         {20, "0"},
                         {11, "1"},
                         {21, "0"},
                         {0, "INSERT"},
                         {2, "BOUCLE"},
                         {10, "1"},
                         {20, "0"},
                         {0, "ENDBLK"},
                         {0, "ENDSEC"}};
  // The first insert of *U1 has x scale 2, rotation 90 and 2 columns spaced 10, which makes two
  // copies. With the single *U2 that gives P90 3. *U9 has no block, so it keeps its own name.
  // BOUCLE is inserted on layer DIVERS.
  const PlanDxf p = lire(dessin({{0, "INSERT"}, {8, "PORTES"}, {2, "*U1"},    {10, "100"},   {20, "0"},     {41, "2"},
                                 {50, "90"},    {70, "2"},     {44, "10"},    {0, "INSERT"}, {8, "PORTES"}, {2, "*U2"},
                                 {10, "200"},   {20, "0"},     {0, "INSERT"}, {8, "PORTES"}, {2, "*U9"},    {10, "300"},
                                 {20, "0"},     {0, "INSERT"}, {8, "DIVERS"}, {2, "BOUCLE"}, {10, "0"},     {20, "0"}},
                                {}, tables));
  const auto calques = totaliser(p, std::nullopt);
  ASSERT_EQ(calques.size(), 2u);
  EXPECT_EQ(calques[1].nom, "PORTES");
  EXPECT_EQ(calques[1].blocs, (std::map<std::string, long long>{{"P90", 3}, {"*U9", 1}}));
  const auto m = mesurer(calques, 6);
  ASSERT_NE(trouver(m, "PORTES|blocs|P90"), nullptr);
  EXPECT_EQ(trouver(m, "PORTES|blocs|P90")->valeur, "3");
  EXPECT_TRUE(trouver(m, "PORTES|blocs|P90")->suggeree);
  // Unresolved anonymous blocks are grouped under the key "*".
  EXPECT_EQ(trouver(m, "PORTES|blocs|*")->valeur, "1");
  // BOUCLE inserts itself, so it is reported as nested.
  EXPECT_EQ(p.blocsImbriques, std::vector<std::string>{"BOUCLE"});
  // The first insert's drawing: two copies 10 apart along the rotated x axis, its line scaled 2 and turned 90°.
  const ObjetPlan& o = p.objets[0];
  ASSERT_EQ(o.nbTraces, 2u);
  // points holds flat x, y pairs relative to p.origine; the origin is added back to get world
  // coordinates.
  auto point = [&](std::uint32_t trace, std::uint32_t k) {
    const Trace& t = p.traces[o.debutTraces + trace];
    return Pt{p.points[2 * (t.debut + k)] + p.origine[0], p.points[2 * (t.debut + k) + 1] + p.origine[1]};
  };
  // The unit line from (0, 0) to (1, 0) is scaled to length 2 and turned to (0, 2), then moved to
  // the insert point (100, 0), which gives (100, 2). The second copy starts 10 along the rotated x
  // axis, which now points up.
  EXPECT_NEAR(point(0, 1).x, 100, 1e-4);
  EXPECT_NEAR(point(0, 1).y, 2, 1e-4);
  EXPECT_NEAR(point(1, 0).y, 10, 1e-4);
}

TEST(LectureDxf, ZoneEtSystemeMiroir) {
  // A circle in a mirrored object coordinate system: its OCS centre (10, 0) is (-10, 0) in the world.
  const PlanDxf p = lire(dessin({{0, "CIRCLE"},
                                 {8, "A"},
                                 {10, "10"},
                                 {20, "0"},
                                 {40, "1"},
                                 {210, "0"},
                                 {220, "0"},
                                 {230, "-1"},
                                 {0, "LINE"},
                                 {8, "B"},
                                 {10, "50"},
                                 {20, "0"},
                                 {11, "60"},
                                 {21, "0"}}));
  // The box from (-20, -5) to (0, 5) holds the circle at (-10, 0) but not the line from x 50 to
  // 60.
  const auto gauche = totaliser(p, Boite{-20, -5, 0, 5});
  ASSERT_EQ(gauche.size(), 1u);
  EXPECT_EQ(gauche[0].nom, "A");
  const auto droite = totaliser(p, Boite{60, 5, 40, -5});  // corners in any order
  ASSERT_EQ(droite.size(), 1u);
  EXPECT_EQ(droite[0].nom, "B");
  EXPECT_EQ(totaliser(p, std::nullopt).size(), 2u);
}

TEST(LectureDxf, TextesEtPagesDeCode) {
  struct Cas {
    const char* nom;
    std::string version, page, octets, attendu;
  };
  // Each case's bytes are used as a layer name, and decoding depends on $ACADVER and $DWGCODEPAGE.
  // AC1027 is read as UTF-8, with invalid UTF-8 falling back. A \U+ escape is replaced by its
  // character. With no version, valid UTF-8 is kept and other bytes are read as windows-1252.
  const std::vector<Cas> cas = {
      {"R12 sans page", "AC1009", "", "MA\xC7ONNERIE", "MAÇONNERIE"},
      {"page cyrillique", "AC1015", "ansi_1251", "\xCE\xEA\xED\xE0", "Окна"},
      {"UTF-8", "AC1027", "", "Fenêtres", "Fenêtres"},
      {"UTF-8 invalide", "AC1027", "",
       "Pi\xE8"
       "ce",
       "Pièce"},
      {"échappement", "AC1015", "ANSI_1252", "Mur \\U+00E9p", "Mur ép"},
      {"sans version UTF-8", "", "", "Pièce", "Pièce"},
      {"sans version windows-1252", "", "",
       "Pi\xE8"
       "ce",
       "Pièce"},
  };
  for (const Cas& c : cas) {
    Paires entete;
    // Header variables are added only when set, so the cases without a version have an empty
    // HEADER.
    if (!c.version.empty()) entete.insert(entete.end(), {{9, "$ACADVER"}, {1, c.version}});
    if (!c.page.empty()) entete.insert(entete.end(), {{9, "$DWGCODEPAGE"}, {3, c.page}});
    const PlanDxf p = lire(dessin({{0, "LINE"}, {8, c.octets}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}, entete));
    ASSERT_EQ(p.calques.size(), 1u) << c.nom;
    EXPECT_EQ(p.calques[0], c.attendu) << c.nom;
  }
  struct Net {
    const char* brut;
    const char* propre;
  };
  // nettoyerTexte drops alignment, height, font and underline codes. \P becomes a space, a stacked
  // \S fraction becomes "1/2", and %%P and %%D become ± and °.
  for (const Net& n : {Net{"\\A1;{\\H2.5x;Chambre}\\P 2", "Chambre 2"}, Net{"\\S1^2;  %%P0,05", "1/2 ±0,05"},
                       Net{"%%UTitre%%U 45%%D", "Titre 45°"}, Net{"\\LSouligné\\l", "Souligné"}})
    EXPECT_EQ(nettoyerTexte(n.brut), n.propre) << n.brut;
}

TEST(LectureDxf, FichiersRefuses) {
  struct Cas {
    const char* nom;
    std::string texte, code;
  };
  const std::vector<Cas> cas = {
      {"binaire", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xxxx", "dxf.binaire"},
      {"code illisible", "0\nSECTION\n2\nENTITIES\nabc\nLINE\n", "dxf.codeGroupe"},
      {"sans section", "0\nLINE\n8\nMURS\n", "dxf.sansSection"},
      {"vide", "", "dxf.sansSection"},
      {"hachure hostile",
       dessin({{0, "HATCH"}, {8, "S"}, {91, "1"}, {92, "2"}, {72, "1"}, {93, "99999999"}, {10, "0"}, {20, "0"}}),
       "dxf.compteInvalide"},
  };
  for (const Cas& c : cas) EXPECT_EQ(codeDe(c.texte), c.code) << c.nom;
  // The one parameter is 5, the line of the file where the unreadable group code "abc" stands.
  try {
    lirePlan("0\nSECTION\n2\nENTITIES\nabc\nLINE\n");
  } catch (const DonneeInvalide& e) {
    ASSERT_EQ(e.detail().parametres.size(), 1u);
    EXPECT_EQ(e.detail().parametres[0].second, "5");
  }
  // Absurd coordinates drop the object, never the reading.
  const PlanDxf p = lire(dessin({{0, "LINE"},
                                 {8, "A"},
                                 {10, "1e300"},
                                 {20, "0"},
                                 {11, "nan"},
                                 {21, "0"},
                                 {0, "LINE"},
                                 {8, "A"},
                                 {10, "0"},
                                 {20, "0"},
                                 {11, "2"},
                                 {21, "0"}}));
  // Only the second line becomes an object.
  EXPECT_EQ(p.objets.size(), 1u);
}

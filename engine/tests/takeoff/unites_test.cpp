/*
 * Checks the table of known units, how free text is normalised to a unit code, and which
 * dimensions each unit asks of a ligne.
 */
#include "takeoff/unites.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Codes and aliases share one set, so no text can name two units, and each of them must normalise
// back to its own code.
TEST(Unites, TableHasFifteenUnitsWithUniqueAliases) {
  const auto& table = tableDesUnites();
  ASSERT_EQ(table.size(), 15u);
  std::set<std::string> vus;
  for (const Unite& u : table) {
    EXPECT_TRUE(vus.insert(u.code).second) << u.code;
    for (const std::string& a : u.alias) EXPECT_TRUE(vus.insert(a).second) << a;
    EXPECT_EQ(normaliserUnite(u.code).code, u.code);
    for (const std::string& a : u.alias) EXPECT_EQ(normaliserUnite(a).code, u.code) << a;
  }
}

// Matching ignores case, accents, padding and repeated inner spaces, and drops one trailing dot.
// Unknown text comes back trimmed with connue false, and "m2.." stays unknown as it is.
TEST(Unites, Normalisation) {
  struct Case {
    const char* texte;
    const char* code;
    bool connue;
  };
  const Case cases[] = {
      {"M2", "m²", true},
      {"m2.", "m²", true},
      {"mètre carré", "m²", true},
      {"  Mètre   Carré ", "m²", true},
      {"M³", "m³", true},
      {"ML", "ml", true},
      {"U", "u", true},
      {"Forfait", "ff", true},
      {"lump   sum", "ff", true},
      {"Pièce", "u", true},
      {"PIÈCE", "u", true},
      {"kg.", "kg", true},
      {" boite ", "boite", false},
      {"", "", false},
      {"m2..", "m2..", false},
  };
  for (const Case& c : cases) {
    UniteNormalisee u = normaliserUnite(c.texte);
    EXPECT_EQ(u.code, c.code) << c.texte;
    EXPECT_EQ(u.connue, c.connue) << c.texte;
  }
}

// Aliases such as "m2" are accepted. Count units need no dimension, while an unknown or empty unit
// needs all three.
TEST(Unites, Dimensions) {
  using D = Dimension;
  EXPECT_EQ(dimensionsDeUnite("m"), (std::vector<D>{D::Longueur}));
  EXPECT_EQ(dimensionsDeUnite("m2"), (std::vector<D>{D::Longueur, D::Largeur}));
  EXPECT_EQ(dimensionsDeUnite("m³"), (std::vector<D>{D::Longueur, D::Largeur, D::Hauteur}));
  EXPECT_TRUE(dimensionsDeUnite("u").empty());
  EXPECT_TRUE(dimensionsDeUnite("ens").empty());
  EXPECT_EQ(dimensionsDeUnite("boite").size(), 3u);
  EXPECT_EQ(dimensionsDeUnite("").size(), 3u);
}

}  // namespace
}  // namespace ovrelia

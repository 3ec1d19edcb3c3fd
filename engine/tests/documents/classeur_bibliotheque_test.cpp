/*
 * Checks the workbook export of one price library: a file name built from the library's name and
 * currency, a resource sheet, and an ouvrage sheet whose dry costs use this library's prices
 * alone, then the xlsx bytes. The state is built through fixture helpers and pricing calls whose
 * results are assigned back to e, so each step sees the previous one. An ouvrage sheet appears
 * only when some ouvrage exists.
 */
#include "documents/classeur_bibliotheque.hpp"
#include "core/calc_error.hpp"
#include "documents/ecriture_xlsx.hpp"
#include "pricing/ouvrages.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// The cell at (ligne, colonne) of a sheet: its text or number; "?" when absent.
std::string cellule(const ModeleClasseur& m, int ligne, int colonne) {
  // Cells are searched one by one; numbers get a '#' prefix, so the number 1 and the text "1"
  // differ in the expectations.
  for (const CelluleClasseur& c : m.cellules)
    if (c.ligne == ligne && c.colonne == colonne) return c.genre == GenreCellule::nombre ? "#" + c.valeur : c.texte;
  return "?";
}

TEST(ClasseurBibliotheque, FileNameFromTheLibraryNameAndCurrency) {
  // The name is lowered, non-ASCII letters are dropped, each run of other characters becomes one
  // dash and edge dashes go; an empty name falls back to bibliotheque, and a name with no letter
  // or digit left falls back to prix.
  const std::tuple<const char*, const char*, const char*> cas[] = {
      {"Mercuriale CI — Abidjan", "XOF", "ovrelia-mercuriale-ci-abidjan-xof.xlsx"},
      {"", "EUR", "ovrelia-bibliotheque-eur.xlsx"},
      {"« »", "XAF", "ovrelia-prix-xaf.xlsx"},
      {"--Lomé 2027--", "XOF", "ovrelia-lom-2027-xof.xlsx"},
  };
  for (const auto& [nom, devise, attendu] : cas) EXPECT_EQ(nomFichierBibliotheque(nom, devise), attendu);
}

TEST(ClasseurBibliotheque, ResourceRowsAndOuvrageDryCostAtThisLibrarysPricesAlone) {
  Valeur e = test::etatAvecBibliotheque("EUR");
  test::ressource(e, "ciment", "materiau", "t", "120.5");
  test::ressource(e, "macon", "main_oeuvre", "h", "");
  e = modifierRessource(e, "ciment", Valeur::objet({{"famille", Valeur("Liants")}, {"code", Valeur("MAT-001")}}));
  // Another library's price and a project override must not count.
  e = creerBibliotheque(
          e, [] { return std::string("autre"); }, Valeur::objet())
          .etat;
  e = fixerPrix(e, "autre", "macon", "99", test::kMaintenant);
  e = fixerSurcharge(e, "aff", "ciment", "1000");
  auto ids = test::idsSequentiels("o");
  Creee o = creerOuvrage(e, ids, Valeur::objet({{"designation", Valeur("Béton")}, {"unite", Valeur("m³")}}));
  e = o.etat;
  // Ciment takes 0.35 with a 5 % loss; macon takes 4 with no loss and has no price in this
  // library.
  for (auto [rid, q, perte] : {std::tuple{"ciment", "0.35", "5"}, std::tuple{"macon", "4", ""}}) {
    auto l = ajouterLigne(e, o.id, ids);
    e = modifierLigne(l->etat, o.id, l->id,
                      Valeur::objet({{"ressourceId", Valeur(rid)}, {"quantite", Valeur(q)}, {"perte", Valeur(perte)}}));
  }

  ClasseurBibliotheque c = classeurBibliotheque(e, "bib");
  EXPECT_EQ(c.nomFichier, "ovrelia-principale-eur.xlsx");
  ASSERT_EQ(c.feuilles.size(), 2u);
  const ModeleClasseur& r = c.feuilles[0];
  EXPECT_EQ(r.nomFeuille, "Bibliothèque de prix");
  EXPECT_EQ(cellule(r, 0, 5), "Prix HT (EUR)");
  EXPECT_EQ(r.colonnes.at(1).largeur, 42);
  // Macon gets the code MO-001 though none was set, and its price and date cells exist but hold
  // empty text, since cellule would give "?" for a missing cell.
  const std::vector<std::string> ciment{"MAT-001", "ciment", "Liants", "Matériau", "t", "#120.5", "2026-06-01", "#1"};
  const std::vector<std::string> macon{"MO-001", "macon", "", "Main-d'œuvre", "h", "", "", "#1"};
  for (int col = 0; col < 8; ++col) {
    EXPECT_EQ(cellule(r, 1, col), ciment[col]) << col;
    EXPECT_EQ(cellule(r, 2, col), macon[col]) << col;
  }
  const ModeleClasseur& ouv = c.feuilles[1];
  EXPECT_EQ(ouv.nomFeuille, "Ouvrages (Sous-détails)");
  EXPECT_EQ(cellule(ouv, 0, 4), "Déboursé Sec HT (EUR)");
  EXPECT_EQ(cellule(ouv, 1, 3), "#2");
  // 0.35 x 1.05 x 120.5 = 44.28375, the unpriced labour line left out.
  EXPECT_EQ(cellule(ouv, 1, 4), "#44.28");

  // The archive comes back in memory; an xlsx is a zip container, so it starts with the PK
  // signature.
  std::string octets = octetsXlsx(c.feuilles);
  EXPECT_EQ(octets.substr(0, 2), "PK");
  // A library id absent from the state throws instead of giving an empty workbook.
  EXPECT_THROW(classeurBibliotheque(e, "absente"), CalcError);
}

TEST(ClasseurBibliotheque, NoOuvrageSheetWithoutOuvrages) {
  Valeur e = test::etatAvecBibliotheque();
  test::ressource(e, "sable", "materiau", "m³", "9000");
  // One resource and no ouvrage give the resource sheet alone.
  EXPECT_EQ(classeurBibliotheque(e, "bib").feuilles.size(), 1u);
}

}  // namespace
}  // namespace ovrelia

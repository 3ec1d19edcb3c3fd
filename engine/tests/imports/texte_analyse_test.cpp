/*
 * Tests how read rows are rendered as text for analysis. Each row becomes one line with per-cell
 * markers and formulas, and long cells are cut. A whole document becomes a sampled listing with
 * one heading per sheet, and a sheet can be split into fixed-size blocks of rows.
 */
#include "imports/texte_analyse.hpp"

#include <gtest/gtest.h>

using namespace ovrelia;

namespace {

// Builds a cell from its value, its bold and fill flags, and an optional formula.
Cellule cellule(std::string v, bool gras = false, bool fond = false, std::optional<std::string> f = {}) {
  Cellule c;
  c.v = std::move(v);
  c.gras = gras;
  c.fond = fond;
  c.f = std::move(f);
  return c;
}

}  // namespace

TEST(TexteAnalyse, LigneMarquesFormuleEtCoupure) {
  LigneLue l{
      40, {cellule("II", true), cellule("MAÇONNERIE", true, true), {}, {}, cellule("1250", false, false, "C40*D40")}};
  // Empty cells are omitted, but letters follow the cell's position, so the fifth cell is E. In
  // the markers, g stands for bold and f for fill, and the formula follows the value as {=...}.
  EXPECT_EQ(ligneEnTexte(l), "L40 | A[g]:II | B[g,f]:MAÇONNERIE | E:1250{=C40*D40}");
  Cellule longue = cellule(std::string(199, 'e') + "\xC3\xA9");  // 200 characters, the last one accented
  longue.retrait = 2;
  const std::string texte = ligneEnTexte(LigneLue{3, {longue}});
  // The 200-character cell is cut to 139 characters plus "…", so the accented last character never
  // appears; `retrait` 2 shows as r2.
  EXPECT_EQ(texte, "L3 | A[r2]:" + std::string(139, 'e') + "\xE2\x80\xA6");
  // A string exactly at the limit is returned unchanged, with no ellipsis.
  EXPECT_EQ(couper("abc", 3), "abc");
}

TEST(TexteAnalyse, EchantillonEtBlocs) {
  FeuilleLue f;
  f.nom = "DQE";
  // There are 100 rows with n = 2, 4, …, 200; the 70th row (n 140) holds a sub-total.
  for (int n = 1; n <= 100; ++n) f.lignes.push_back(LigneLue{n * 2, {cellule(n == 70 ? "Sous-total lot 2" : "x")}});
  FeuilleLue masquee;
  masquee.nom = "Ancien";
  masquee.masquee = true;
  const DocumentLu d{FormatFichier::Xlsx, {f, masquee}};
  const std::string e = echantillonDocument(d);
  EXPECT_EQ(e.substr(0, e.find('\n')), "## Feuille 0 « DQE » — 100 lignes non vides");
  // Rows 1-45 are every other number, so each after the first is preceded by "…".
  EXPECT_NE(e.find("L2 | A:x\n…\nL4 | A:x"), std::string::npos);
  // The sub-total row is sampled on its own, between gaps, and the next row shown is L178.
  EXPECT_NE(e.find("…\nL140 | A:Sous-total lot 2\n…\nL178"), std::string::npos);
  // A hidden sheet is still listed, marked MASQUÉE, with 0 non-empty rows.
  EXPECT_NE(e.find("\n\n## Feuille 1 « Ancien » (MASQUÉE) — 0 lignes non vides"), std::string::npos);
  // 100 rows in blocks of 30 give 30, 30, 30 and 10. The second block starts at the 31st row,
  // whose n is 62.
  const auto blocs = blocsFeuille(f, 30);
  ASSERT_EQ(blocs.size(), 4u);
  EXPECT_EQ(blocs[3].size(), 10u);
  EXPECT_EQ(blocs[1].front().n, 62);
}

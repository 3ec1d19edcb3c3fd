/*
 * Tests document import: cell text parsing, number formatting, column letters, format detection,
 * refusals with named codes, XLSX and DOCX reading, and formula shifting. lireDocument is the
 * entry point: it detects the format from the bytes, hands them to the matching reader, and throws
 * DonneeInvalide carrying a code. In-memory archives are built with zipEnMemoire and
 * classeurEnMemoire; corpus files come from the directory named by OVRELIA_CORPUS_DIR.
 */
#include "core/messages.hpp"
#include "imports/format.hpp"
#include "imports/lecture_docx.hpp"
#include "imports/lecture_xlsx.hpp"
#include "imports/valeurs.hpp"
#include "tests/imports/zip_memoire.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovrelia;
using essais::classeurEnMemoire;
using essais::zipEnMemoire;

namespace {

std::string lireFichierBinaire(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The path is taken relative to the corpus root, such as "xlsx/…".
std::string corpus(const std::string& relatif) {
  return lireFichierBinaire(std::filesystem::path(OVRELIA_CORPUS_DIR) / relatif);
}

// Returns the refusal code, or an empty string when the bytes are accepted. Other exception types
// propagate and fail the test.
std::string codeDeRefus(std::string_view octets) {
  try {
    lireDocument(octets);
  } catch (const DonneeInvalide& e) {
    return e.detail().code;
  }
  return "";
}

}  // namespace

// lireValeur sorts bill cell text into empty, pour-mémoire, number or unreadable. Numbers come out
// with grouping removed and a dot as the decimal mark, keeping trailing zeros ("1 234,50" →
// "1234.50"). Unreadable text keeps its raw form as the value.
TEST(LireValeur, TextesDesBordereaux) {
  struct Cas {
    const char* texte;
    GenreValeur genre;
    const char* valeur;
  };
  const Cas cas[] = {
      {"", GenreValeur::Vide, ""},
      {"  -  ", GenreValeur::Vide, ""},
      {"\xE2\x80\x94", GenreValeur::Vide, ""},
      {"PM", GenreValeur::PourMemoire, ""},
      {"p.m.", GenreValeur::PourMemoire, ""},
      {"P. M", GenreValeur::PourMemoire, ""},
      {"1 234,50", GenreValeur::Nombre, "1234.50"},
      {"1\xC2\xA0"
       "234,50",
       GenreValeur::Nombre, "1234.50"},
      {"1\xE2\x80\xAF"
       "234",
       GenreValeur::Nombre, "1234"},
      {"1,234.5", GenreValeur::Nombre, "1234.5"},
      {"1.234,56", GenreValeur::Nombre, "1234.56"},
      {"-1.234.567,8", GenreValeur::Nombre, "-1234567.8"},
      {"12,5", GenreValeur::Nombre, "12.5"},
      {"-12", GenreValeur::Nombre, "-12"},
      // With both marks the one that comes first must group by three, and the decimal mark comes once.
      {"1.2,3", GenreValeur::Illisible, "1.2,3"},
      {"1,234.5.6", GenreValeur::Illisible, "1,234.5.6"},
      {"1.234.567", GenreValeur::Illisible, "1.234.567"},
      {"12 m\xC2\xB2", GenreValeur::Illisible, "12 m\xC2\xB2"},
      {"1e5", GenreValeur::Illisible, "1e5"},
      {".5", GenreValeur::Illisible, ".5"},
  };
  for (const Cas& c : cas) {
    const ValeurLue v = lireValeur(std::string_view(c.texte));
    EXPECT_EQ(v.genre, c.genre) << c.texte;
    EXPECT_EQ(v.valeur, c.valeur) << c.texte;
  }
  // A missing cell counts as empty.
  EXPECT_EQ(lireValeur(std::nullopt).genre, GenreValeur::Vide);
}

// nombreEnTexte keeps 15 significant digits and never uses an exponent. 0.1 + 0.2 prints as 0.3,
// 123456789.123456789 rounds to 123456789.123457, 1e21 is written out in full, and infinity gives
// an empty string.
TEST(NombreEnTexte, QuinzeChiffresSansExposant) {
  const std::pair<double, const char*> cas[] = {
      {0.1 + 0.2, "0.3"},
      {1250, "1250"},
      {-0.000125, "-0.000125"},
      {1e21, "1000000000000000000000"},
      {123456789.123456789, "123456789.123457"},
      {0, "0"},
      {2.5e-7, "0.00000025"},
  };
  for (const auto& [x, attendu] : cas) EXPECT_EQ(nombreEnTexte(x), attendu) << x;
  EXPECT_EQ(nombreEnTexte(1.0 / 0.0), "");
}

// Zero-based index ↔ column letters in bijective base 26. BH is 2·26 + 8 − 1 = 59, and ZZ is 26 +
// 26·26 − 1 = 701.
TEST(Colonnes, LettresEtIndex) {
  const std::pair<int, const char*> cas[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {59, "BH"}, {701, "ZZ"}, {702, "AAA"}};
  for (const auto& [i, l] : cas) {
    EXPECT_EQ(lettreColonne(i), l);
    EXPECT_EQ(indexColonne(l), i);
  }
  // Lower-case letters are accepted; a cell reference with digits, or empty text, gives no index.
  EXPECT_EQ(indexColonne("b"), 1);
  EXPECT_FALSE(indexColonne("A1"));
  EXPECT_FALSE(indexColonne(""));
}

TEST(DetecterFormat, PremiersOctetsEtNomsDEntrees) {
  const std::string autreZip = zipEnMemoire({{"mimetype", "application/vnd.oasis.opendocument.text"}});
  // An archive whose first entry is large: the workbook's names lie beyond the first 4 MB, in the directory.
  std::string grand(4500000, 'x');
  // A linear congruential sequence seeded at 12345 fills the entry, keeping the top byte of each
  // step. The assertion below checks that the workbook entry name really lands past 4,000,000
  // bytes.
  std::uint32_t alea = 12345;
  for (char& c : grand) c = static_cast<char>((alea = alea * 1664525u + 1013904223u) >> 24);
  const std::string lointain = zipEnMemoire({{"aa/bruit.bin", grand}, {"xl/workbook.xml", "<workbook/>"}});
  ASSERT_GT(lointain.find("xl/workbook.xml"), 4000000u);
  // A ZIP archive is classified by its entry names: a workbook part gives Xlsx, a document part
  // gives Docx, and any other archive gives Inconnu. Empty input is Inconnu too.
  const std::pair<std::string, FormatFichier> cas[] = {
      {"%PDF-1.7\n", FormatFichier::Pdf},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "reste", FormatFichier::Xls},
      {zipEnMemoire({{"xl/workbook.xml", "<workbook/>"}}), FormatFichier::Xlsx},
      {zipEnMemoire({{"word/document.xml", "<document/>"}}), FormatFichier::Docx},
      {lointain, FormatFichier::Xlsx},
      {autreZip, FormatFichier::Inconnu},
      {"AC1032 dessin", FormatFichier::Inconnu},
      {"", FormatFichier::Inconnu},
  };
  // The format name is streamed on failure to identify the case.
  for (const auto& [octets, format] : cas) EXPECT_EQ(detecterFormat(octets), format) << nomFormat(format);
}

TEST(LireDocument, RefusNommes) {
  EXPECT_EQ(codeDeRefus(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)), "import.formatNonPrisEnCharge");
  EXPECT_EQ(codeDeRefus("bonjour"), "import.formatNonPrisEnCharge");
  // The literal is passed as a const char*, so it stops at the first NUL and only "AC1027" reaches
  // lireDocument.
  EXPECT_EQ(codeDeRefus("AC1027\0\0\0"), "import.dwg");
  // A container that names a workbook but is cut short.
  std::string tronque = zipEnMemoire({{"xl/workbook.xml", "<workbook/>"}});
  // Cutting 30 bytes off the end leaves a container that still names a workbook but cannot be
  // read.
  tronque.resize(tronque.size() - 30);
  EXPECT_EQ(codeDeRefus(tronque), "import.fichierIllisible");
  // A sheet whose XML is never closed is also refused as unreadable.
  EXPECT_EQ(codeDeRefus(classeurEnMemoire("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>")),
            "import.fichierIllisible");
  try {
    lireDocument(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  } catch (const DonneeInvalide& e) {
    // The user-facing message names the detected format.
    EXPECT_STREQ(e.what(), "Format non pris en charge : xls");
  }
  // A PDF is accepted, but yields no sheets.
  EXPECT_TRUE(lireDocument("%PDF-1.4").feuilles.empty());
}

// Every corpus XLSX must read as Xlsx with at least one sheet; every corpus DOCX must read as
// Docx.
TEST(LireXlsx, CorpusLuSansErreur) {
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(OVRELIA_CORPUS_DIR) / "xlsx")) {
    const DocumentLu d = lireDocument(lireFichierBinaire(f.path()));
    EXPECT_EQ(d.format, FormatFichier::Xlsx) << f.path();
    EXPECT_FALSE(d.feuilles.empty()) << f.path();
  }
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(OVRELIA_CORPUS_DIR) / "docx"))
    EXPECT_EQ(lireDocument(lireFichierBinaire(f.path())).format, FormatFichier::Docx) << f.path();
}

TEST(LireXlsx, CellulesDuCorpus) {
  const DocumentLu masques = lireDocument(corpus("xlsx/calamine_any_sheets.xlsx"));
  ASSERT_EQ(masques.feuilles.size(), 3u);  // the chart sheet has no cells to read
  EXPECT_FALSE(masques.feuilles[0].masquee);
  EXPECT_TRUE(masques.feuilles[1].masquee);
  EXPECT_TRUE(masques.feuilles[2].masquee);

  // A merged range gives its text once, in its top-left cell.
  const DocumentLu fusions = lireDocument(corpus("xlsx/calamine_merge_cells.xlsx"));
  EXPECT_EQ(lireCellule(fusions, 0, 1, "A")->v, "Row Merge");
  EXPECT_EQ(lireCellule(fusions, 0, 1, "B"), nullptr);

  // Shared formulas are written for each cell; dates as ISO dates.
  const DocumentLu partagees = lireDocument(corpus("xlsx/calamine_shared_formula_simple.xlsx"));
  // Each cell covered by a shared formula gets the formula rewritten for its own position,
  // alongside its cached value.
  EXPECT_EQ(*lireCellule(partagees, 0, 3, "B")->f, "A3*2");
  EXPECT_EQ(lireCellule(partagees, 0, 3, "B")->v, "6");
  EXPECT_EQ(lireCellule(lireDocument(corpus("xlsx/calamine_issues.xlsx")), 0, 6, "A")->v, "2016-10-20");

  // retrait is the cell's indent level and fond marks a fill; rich-text runs are joined and error
  // values are kept as text.
  EXPECT_EQ(lireCellule(lireDocument(corpus("xlsx/xlsxwriter_format24.xlsx")), 0, 1, "A")->retrait, 1);
  EXPECT_TRUE(lireCellule(lireDocument(corpus("xlsx/xlsxwriter_format19.xlsx")), 0, 2, "A")->fond);
  const DocumentLu riche = lireDocument(corpus("xlsx/xlsxwriter_rich_string01.xlsx"));
  EXPECT_EQ(lireCellule(riche, 0, 3, "A")->v, "abcdefg");
  const DocumentLu erreurs = lireDocument(corpus("xlsx/calamine_errors.xlsx"));
  EXPECT_EQ(lireCellule(erreurs, 0, 1, "A")->v, "#DIV/0!");
}

// Rows 1, 19999, 20000, 20001 and 30000 are written, plus a formula row 30001. Only the first
// three survive, so reading stops after row 20000. The sheet-wide declared dimension and merged
// range do not widen the sheet read.
TEST(LireXlsx, DimensionEtFusionsDemesureesLuesDansLesBornes) {
  std::string lignes;
  for (int r : {1, 19999, 20000, 20001, 30000})
    lignes += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
              "</v></c><c r=\"BH" + std::to_string(r) + "\"><v>60</v></c><c r=\"BI" + std::to_string(r) +
              "\"><v>61</v></c></row>";
  const std::string feuille = "<dimension ref=\"A1:XFD1048576\"/><sheetData>" + lignes +
                              "<row r=\"30001\"><c r=\"A30001\"><f>C1*2</f></c></row></sheetData>"
                              "<mergeCells count=\"1\"><mergeCell ref=\"B1:XFD1048576\"/></mergeCells>";
  const DocumentLu d = lireDocument(classeurEnMemoire(feuille));
  ASSERT_EQ(d.feuilles.size(), 1u);
  const FeuilleLue& f = d.feuilles[0];
  ASSERT_EQ(f.lignes.size(), 3u);
  EXPECT_EQ(f.lignes.back().n, 20000);
  EXPECT_EQ(f.nbColonnes, 1);  // column BH (the 60th) lies in the merged range, BI (61st) is never read
}

TEST(LireXlsx, BombeRefusee) {
  // 80 MB of zeros squeezed into a few tens of kilobytes.
  const std::string bombe = std::string(80u << 20, '0');
  const std::string zip = classeurEnMemoire("<sheetData><row r=\"1\"><c><v>" + bombe + "</v></c></row></sheetData>");
  EXPECT_LT(zip.size(), 1u << 20);
  EXPECT_EQ(codeDeRefus(zip), "import.fichierIllisible");
}

// Font 1 is bold and font 2 has bold switched off. Fill 2 is solid with a theme colour; fill 3 is
// solid without one. Style 1 therefore gives bold and a fill, while style 2 gives neither but has
// indent 2.
TEST(LireXlsx, StylesChainesEtFormules) {
  const std::string styles =
      "<fonts><font/><font><b/></font><font><b val=\"0\"/></font></fonts>"
      "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor theme=\"4\"/></patternFill></fill>"
      "<fill><patternFill patternType=\"solid\"/></fill></fills>"
      "<cellXfs><xf fontId=\"0\" fillId=\"0\"/><xf fontId=\"1\" fillId=\"2\"/><xf fontId=\"2\" fillId=\"3\">"
      "<alignment indent=\"2\"/></xf></cellXfs>";
  const std::string chaines =
      "<si><t xml:space=\"preserve\">  II  </t></si><si><r><t>GROS </t></r><r><t>ŒUVRE</t></r>"
      "<rPh><t>x</t></rPh></si>";
  const std::string feuille =
      "<sheetData><row r=\"3\"><c r=\"A3\" t=\"s\" s=\"1\"><v>0</v></c><c r=\"B3\" t=\"s\" s=\"2\"><v>1</v></c>"
      "<c r=\"C3\" t=\"b\"><v>1</v></c><c r=\"D3\" t=\"inlineStr\"><is><t>m_x00B2_</t></is></c>"
      "<c r=\"E3\"><f>C3*D3</f></c><c r=\"F3\" t=\"s\"><v>99</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>0.30000000000000004</v></c></row></sheetData>";
  const DocumentLu d = lireDocument(classeurEnMemoire(feuille, styles, chaines));
  const Cellule* a = lireCellule(d, 0, 3, "A");
  ASSERT_NE(a, nullptr);
  // Surrounding spaces are trimmed even though the string sets xml:space="preserve".
  EXPECT_EQ(a->v, "II");
  EXPECT_TRUE(a->gras && a->fond);
  const Cellule* b = lireCellule(d, 0, 3, "B");
  // Rich-text runs are concatenated and the rPh phonetic run is ignored.
  EXPECT_EQ(b->v, "GROS ŒUVRE");
  EXPECT_FALSE(b->gras || b->fond);
  EXPECT_EQ(b->retrait, 2);
  EXPECT_EQ(lireCellule(d, 0, 3, "C")->v, "1");
  // The _x00B2_ escape in inline text is turned into its character.
  EXPECT_EQ(lireCellule(d, 0, 3, "D")->v, "m\xC2\xB2");
  const Cellule* e = lireCellule(d, 0, 3, "E");  // a formula without cached result still gives a cell
  EXPECT_EQ(e->v, "");
  EXPECT_EQ(*e->f, "C3*D3");
  // A shared-string index past the table (99) gives no cell.
  EXPECT_EQ(lireCellule(d, 0, 3, "F"), nullptr);
  // The stored double is shortened to "0.3", as nombreEnTexte does for 0.1 + 0.2.
  EXPECT_EQ(lireCellule(d, 0, 4, "A")->v, "0.3");
}

// formuleDeplacee shifts relative references by dl rows and dc columns. Parts pinned with $ stay
// put, both ends of a range move, quoted text is left alone, and LOG10 is not taken as a cell
// reference. Moving A1 up one row leaves the sheet, so it gives #REF!.
TEST(FormuleDeplacee, ReferencesRelativesSeulement) {
  const std::tuple<const char*, int, int, const char*> cas[] = {
      {"A1*2", 2, 0, "A3*2"},
      {"$A$1+B$2+$C3", 1, 1, "$A$1+C$2+$C4"},
      {"SUM(A1:A9)&\"B2\"", 1, 0, "SUM(A2:A10)&\"B2\""},
      {"LOG10(A1)+Feuil1!B2", 0, 1, "LOG10(B1)+Feuil1!C2"},
      {"A1", -1, 0, "#REF!"},
  };
  for (const auto& [f, dl, dc, attendu] : cas) EXPECT_EQ(formuleDeplacee(f, dl, dc), attendu) << f;
}

// Word tables become sheets. Paragraphs outside tables are ignored. A bold run with a coloured
// shading gives gras and fond; white shading and b val="0" give neither. Tabs and paragraphs
// inside a cell are joined with spaces.
TEST(LireDocx, TableauxImbriquesGrasEtTrame) {
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const std::string corps =
      "<w:document " + w +
      "><w:body><w:p><w:r><w:t>Avant</w:t></w:r></w:p><w:tbl>"
      "<w:tr><w:tc><w:tcPr><w:shd "
      "w:fill=\"D9D9D9\"/></w:tcPr><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>II</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>GROS</w:t><w:tab/><w:t>ŒUVRE</w:t></w:r></w:p><w:p><w:r><w:t>suite &amp; "
      "fin</w:t></w:r></w:p></w:tc></w:tr>"
      "<w:tr><w:tc><w:p/></w:tc></w:tr>"
      "<w:tr><w:tc><w:tcPr><w:shd w:fill=\"FFFFFF\"/></w:tcPr><w:p><w:r><w:rPr><w:b "
      "w:val=\"0\"/></w:rPr><w:t>2.1</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>imbriqué</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>Béton</"
      "w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>m3</w:t></w:r></w:p></w:tc></w:tr>"
      "<w:tr><w:tc><w:p><w:r><w:t>après l'imbriqué</w:t></w:r></w:p></w:tc></w:tr>"
      "</w:tbl></w:body></w:document>";
  const DocumentLu d = lireDocument(zipEnMemoire({{"word/document.xml", corps}}));
  ASSERT_EQ(d.feuilles.size(), 2u);
  const FeuilleLue& t = d.feuilles[0];
  EXPECT_EQ(t.nom, "Tableau 1");
  // The column count comes from the widest row, the third.
  EXPECT_EQ(t.nbColonnes, 3);
  ASSERT_EQ(t.lignes.size(), 3u);  // the empty row 2 is dropped, row 4 after the nested table is kept
  EXPECT_EQ(t.lignes[2].n, 4);
  const Cellule* a1 = lireCellule(d, 0, 1, "A");
  EXPECT_TRUE(a1->gras && a1->fond);
  EXPECT_EQ(lireCellule(d, 0, 1, "B")->v, "GROS ŒUVRE suite & fin");
  const Cellule* a3 = lireCellule(d, 0, 3, "A");
  EXPECT_FALSE(a3->gras || a3->fond);
  // The nested table's text stays out of the outer cell, which keeps only "Béton"; the nested
  // table becomes its own sheet, "Tableau 2".
  EXPECT_EQ(lireCellule(d, 0, 3, "B")->v, "Béton");
  EXPECT_EQ(d.feuilles[1].nom, "Tableau 2");
  EXPECT_EQ(lireCellule(d, 1, 1, "A")->v, "imbriqué");
  // Without the main part: no sheet, no failure.
  EXPECT_TRUE(lireDocx(zipEnMemoire({{"word/styles.xml", "<styles/>"}})).feuilles.empty());
}

/*
 * Checks the import of bills of quantities. A sheet comes either from a fixture read by
 * lireDocument or from rows built by hand. analyserGrille then classifies each row into a type
 * with an optional parent row. assembler turns the classified rows into a Proposition of elements,
 * with alerts and lot or document totals. The lookup helpers throw out_of_range when a row or
 * element is missing, so a row that the analysis dropped fails the test instead of yielding a
 * default. A wrapper analyser that refuses large blocks checks how analyserGrille splits its
 * requests, and a table of formulas checks developperFormule.
 */
#include "core/messages.hpp"
#include "imports/assemblage.hpp"
#include "imports/format.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovrelia;

namespace {

// Reads a fixture whole, in binary mode, from the directory given by OVRELIA_BORDEREAUX_DIR; the
// stream state is not checked before returning.
std::string bordereau(const std::string& nom) {
  std::ifstream f(std::filesystem::path(OVRELIA_BORDEREAUX_DIR) / nom, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Builds one cell holding text v, with the bold flag set as asked.
Cellule c(std::string v, bool gras = false) {
  Cellule x;
  x.v = std::move(v);
  x.gras = gras;
  return x;
}

// A sheet from rows of texts (column A onwards); "*" before a text makes it bold.
FeuilleLue feuille(std::vector<std::vector<std::string>> lignes) {
  // Every hand-built sheet has the same name, so two such sheets differ only by their rows.
  FeuilleLue f;
  f.nom = "DQE";
  // Row numbers start at 1 and follow the order of the list, which is what the expectations refer
  // to by number.
  int n = 0;
  for (auto& l : lignes) {
    LigneLue r{++n, {}};
    for (auto& t : l) {
      // An empty text still pushes a default cell, so the texts after it keep their column
      // position.
      if (t.empty()) r.cellules.emplace_back();
      else if (t[0] == '*') r.cellules.emplace_back(c(t.substr(1), true));
      else r.cellules.emplace_back(c(t));
    }
    f.lignes.push_back(std::move(r));
  }
  return f;
}

// Rows are matched by their number in the sheet, not by their position in a.lignes.
const LigneClassee& ligne(const Analyse& a, int n) {
  for (const LigneClassee& l : a.lignes)
    if (l.ligne == n) return l;
  throw std::out_of_range("ligne " + std::to_string(n));
}

// In these tests an id is the sheet index, a colon and the row number; for example "0:4" is row 4
// of the first sheet.
const ElementImport& element(const Proposition& p, const std::string& id) {
  for (const ElementImport& e : p.elements)
    if (e.id == id) return e;
  throw std::out_of_range(id);
}

}  // namespace

// The fixture has three sheets; only the first is imported, and the other two are set aside with a
// reason each.
TEST(AnalyseRegles, DqeAvecLotsSousTotauxEtFormule) {
  const DocumentLu d = lireDocument(bordereau("dqe_lots.xlsx"));
  const auto regles = analyseurRegles();
  const Analyse a = analyserGrille(d, *regles);
  EXPECT_EQ(a.modele, "regles");
  ASSERT_EQ(a.document.feuilles.size(), 3u);
  EXPECT_TRUE(a.document.feuilles[0].importer);
  EXPECT_EQ(a.document.feuilles[1].raison, "feuille.masquee");
  EXPECT_EQ(a.document.feuilles[2].raison, "feuille.copie");
  ASSERT_EQ(a.document.colonnes.size(), 1u);
  // One column map is found: its header is on row 3 and quantities are in column D.
  EXPECT_EQ(a.document.colonnes[0].ligneEntete, 3);
  EXPECT_EQ(a.document.colonnes[0].quantite, "D");
  struct Attendu {
    int n;
    const char* type;
    std::optional<int> parent;
  };
  // Rows not listed here, such as 8, 10, 11 and 14, are not checked.
  const Attendu attendus[] = {{4, "lot", {}},    {5, "poste", 4},  {6, "poste", 4},  {7, "total", 4},
                              {9, "lot", {}},    {12, "poste", 9}, {13, "total", 9}, {15, "total", {}},
                              {16, "total", {}}, {17, "total", {}}};
  for (const Attendu& x : attendus) {
    EXPECT_EQ(ligne(a, x.n).type, x.type) << x.n;
    EXPECT_EQ(ligne(a, x.n).parent, x.parent) << x.n;
  }
  EXPECT_TRUE(a.nonAnalysees.empty());

  const Proposition p = assembler(d, a);
  EXPECT_EQ(element(p, "0:4").totalLot->statut, "ok");
  EXPECT_EQ(element(p, "0:9").totalLot->statut, "ok");
  EXPECT_EQ(p.totalDocument.statut, "ok");  // TOTAL HTVA, not TVA or TTC
  EXPECT_EQ(p.totalDocument.fichier, "1675300");
  EXPECT_EQ(element(p, "0:12").alertes, std::vector<std::string>{"pour_memoire"});
  const ElementImport& fouilles = element(p, "0:6");
  // The quantity is the value of the formula: 2*3.5*0.2 + 4*1.2 = 1.4 + 4.8 = 6.2.
  EXPECT_EQ(fouilles.quantite, "6.2");
  EXPECT_EQ(fouilles.formuleQuantite, "2*3.5*0.2+4*1.2");
  // Depth 1 because the poste sits under lot row 4.
  EXPECT_EQ(fouilles.profondeur, 1);
  EXPECT_FALSE(fouilles.acceptable);  // rules never reach the acceptance threshold
}

TEST(AnalyseRegles, DocxEnTableau) {
  const DocumentLu d = lireDocument(bordereau("bordereau.docx"));
  const auto regles = analyseurRegles();
  const Analyse a = analyserGrille(d, *regles);
  // Rows of the docx table are numbered too; poste 8 takes the nearer lot 5 as its parent, not lot
  // 2.
  EXPECT_EQ(ligne(a, 2).type, "lot");
  EXPECT_EQ(ligne(a, 5).type, "lot");
  EXPECT_EQ(ligne(a, 8).type, "poste");
  EXPECT_EQ(ligne(a, 8).parent, 5);
}

TEST(AnalyseRegles, CasDesBordereaux) {
  // The header row, then a bold section title, a Roman-numbered lot, a row with no values, a
  // sub-title, a total and a trailing note.
  DocumentLu d{FormatFichier::Xlsx,
               {feuille({{"N°", "Désignation", "Unité", "Quantité", "Montant"},
                         {"", "*TRAVAUX PRÉPARATOIRES"},
                         {"", "Installation de chantier", "ff", "1", "500"},
                         {"II", "GROS ŒUVRE"},
                         {"", "Linéaire total des murs", "", "", ""},
                         {"2.1", "Béton armé", "m²", "12,5", "1000"},
                         {"", "*A - Fondations"},
                         {"2.2", "Semelles", "m3", "3", "900"},
                         {"", "TOTAL GROS ŒUVRE", "", "", "1900"},
                         {"", "Note de bas de page"}})}};
  const auto regles = analyseurRegles();
  const Analyse a = analyserGrille(d, *regles);
  struct Attendu {
    int n;
    const char* type;
    std::optional<int> parent;
  };
  // The numbered lot opens inside the section title; the total finds its lot by the title's words,
  // not by the single letter of the "A - Fondations" title.
  const Attendu attendus[] = {{1, "ignorer", {}},  {2, "titre", {}},   {3, "poste", 2}, {4, "lot", 2},
                              {5, "reference", 4}, {6, "poste", 4},    {7, "titre", 4}, {8, "poste", 7},
                              {9, "total", 4},     {10, "ignorer", {}}};
  for (const Attendu& x : attendus) {
    EXPECT_EQ(ligne(a, x.n).type, x.type) << x.n;
    EXPECT_EQ(ligne(a, x.n).parent, x.parent) << x.n;
  }
  // The unit keeps its superscript character as written in the cell.
  EXPECT_EQ(ligne(a, 6).unite, "m²");
  EXPECT_EQ(ligne(a, 10).confiance, 0.5);
}

TEST(AnalyseRegles, DeuxFeuillesUneSeuleRetenue) {
  // Two sheets with identical headers; only the first one is kept.
  DocumentLu d{FormatFichier::Xlsx, {feuille({{"Désignation", "U", "Qté"}}), feuille({{"Désignation", "U", "Qté"}})}};
  const auto regles = analyseurRegles();
  const Analyse a = analyserGrille(d, *regles);
  EXPECT_TRUE(a.document.feuilles[0].importer);
  EXPECT_EQ(a.document.feuilles[1].raison, "feuille.autreRetenue");
  // Calling the analyser directly on a request whose last field holds PDF text raises
  // DonneeInvalide.
  EXPECT_THROW(regles->analyser({"", "", "", "document", "%PDF-1.4"}), DonneeInvalide);
}

namespace {

// Cuts short every answer to a block of more than `limite` rows.
class AnalyseurCourt : public Analyseur {
 public:
  explicit AnalyseurCourt(std::size_t limite) : limite_(limite) {}
  std::string description() const override { return "court"; }
  // Requests with an empty contexte pass through uncounted; any other request counts the newlines
  // of contenu as its rows.
  ReponseAnalyseur analyser(const RequeteAnalyseur& r) override {
    if (r.contexte.empty()) return regles_->analyser(r);
    const std::size_t lignes = static_cast<std::size_t>(std::count(r.contenu.begin(), r.contenu.end(), '\n'));
    if (lignes > limite_) throw ReponseTronquee("tronquée");
    ++appels;
    return regles_->analyser(r);
  }
  // Counts only the block requests that were accepted, not the refused ones.
  int appels = 0;

 private:
  std::size_t limite_;
  // Each instance owns its own rules analyser, which does the real classification.
  std::unique_ptr<Analyseur> regles_ = analyseurRegles();
};

}  // namespace

TEST(AnalyseEnDeuxPassages, BlocTronqueCoupeEnDeux) {
  // One header row plus 249 postes gives the 250 rows expected below.
  std::vector<std::vector<std::string>> lignes = {{"N°", "Désignation", "U", "Qté"}};
  for (int i = 1; i < 250; ++i) lignes.push_back({"", "Poste " + std::to_string(i), "m", "1"});
  const DocumentLu d{FormatFichier::Xlsx, {feuille(lignes)}};
  AnalyseurCourt court(16);
  std::vector<std::pair<std::size_t, std::size_t>> avancement;
  const Analyse a =
      analyserGrille(d, court, {250, [&](std::size_t f, std::size_t t) { avancement.emplace_back(f, t); }});
  EXPECT_EQ(a.lignes.size(), 250u);
  EXPECT_EQ(court.appels, 16);  // four halvings: pieces of 15 or 16 rows
  // The last progress report is (1, 1).
  EXPECT_EQ(avancement.back(), std::make_pair(std::size_t{1}, std::size_t{1}));
  AnalyseurCourt tropCourt(14);
  // With a limit of 14 the splitting gives up, and ReponseTronquee reaches the caller instead of a
  // partial analysis.
  EXPECT_THROW(analyserGrille(d, tropCourt), ReponseTronquee);
}

TEST(Assembler, AlertesEtControles) {
  DocumentLu d{FormatFichier::Xlsx,
               {feuille({{"N°", "Désignation", "U", "Qté", "PU", "Montant"},
                         {"I", "LOT"},
                         {"1", "Poste inconnu", "zorglub", "2", "10", "20"},
                         {"1", "Sans quantité", "m", "", "10", ""},
                         {"3", "Écart", "m", "2", "10", "25"},
                         {"4", "Illisible", "m", "deux", "", ""},
                         {"5", "Rattaché à un poste", "m", "1", "1", "1"},
                         {"", "Total lot", "", "", "", "beaucoup"}})}};
  // The analysis is built by hand, so only assembler is under test here.
  Analyse a;
  // Maps columns A to F of the first sheet, with its header on row 1.
  a.document.colonnes.push_back({0, 1, "A", "B", "C", "D", "E", "F", ""});
  // Every row gets the designation "d" plus its number, the same number as its code, and
  // confidence 0.95.
  auto l = [](int n, const char* type, std::optional<int> parent) {
    LigneClassee x;
    x.ligne = n;
    x.type = type;
    x.parent = parent;
    x.designation = "d" + std::to_string(n);
    x.code = std::to_string(n);
    x.confiance = 0.95;
    return x;
  };
  // Row 7 gets poste 3 as parent, which is not a lot.
  a.lignes = {l(2, "lot", {}),  l(3, "poste", 2), l(4, "poste", 2), l(5, "poste", 2),
              l(6, "poste", 2), l(7, "poste", 3), l(8, "total", 2)};
  // Rows 3 and 4 share the code "1", which gives both the code_double alert.
  a.lignes[1].code = a.lignes[2].code = "1";
  a.lignes.push_back(a.lignes[3]);  // the same row classified twice gives one element
  const Proposition p = assembler(d, a);
  // Eight entries give six elements: the copy of row 5 merges with it, and total row 8 makes no
  // element of its own.
  EXPECT_EQ(p.elements.size(), 6u);
  // Row 3 has an unknown unit, row 4 an empty quantity, and row 5 states 25 where 2 × 10 = 20. The
  // quantity "deux" on row 6 is not a number.
  const std::pair<const char*, std::vector<std::string>> attendus[] = {
      {"0:3", {"unite_inconnue", "code_double"}},
      {"0:4", {"sans_quantite", "code_double"}},
      {"0:5", {"ecart_montant"}},
      {"0:6", {"quantite_illisible"}},
      {"0:7", {"parent_invalide"}},
  };
  for (const auto& [id, alertes] : attendus) EXPECT_EQ(element(p, id).alertes, alertes) << id;
  // An amount that does not read as a number is no subtotal.
  EXPECT_EQ(element(p, "0:2").totalLot->statut, "absent");
  EXPECT_EQ(element(p, "0:2").totalLot->calcule, "45");  // 20 + 25; the misplaced poste is outside
  // The invalid parent leaves row 7 at depth 0.
  EXPECT_EQ(element(p, "0:7").profondeur, 0);
}

// Each result row reads nombre|longueur|largeur|hauteur|formule, with "|-" added when it is a
// deduction.
TEST(DevelopperFormule, ProduitsEnLignes) {
  struct Cas {
    const char* formule;
    const char* unite;
    const char* quantite;
    std::vector<std::string> lignes;  // nombre|longueur|largeur|hauteur|formule|-
  };
  auto texte = [](const LigneDeveloppee& l) {
    return l.nombre + "|" + l.longueur + "|" + l.largeur + "|" + l.hauteur + "|" + l.formule +
           (l.deduction ? "|-" : "");
  };
  // "-(2+3)*4" is spread into two deducted rows, 2×4 and 3×4, which total -20. "2*(3+4)" becomes
  // 2×3 plus 2×4 = 14. "0,5" is read as 0.5. "2*3" against the stated 7 gives no rows, since 6 ≠
  // 7, and neither do the single number, the division, the cell reference or the unbalanced
  // bracket.
  const Cas cas[] = {
      {"=2*3.5*0.2+4*1.2", "m3", "6.2", {"|2|3.5|0.2|", "||||4*1.2"}},
      {"4*2*3*0,5", "m3", "12", {"4|2|3|0.5|"}},
      {"12.5*3-2*1", "m²", "35.5", {"|12.5|3||", "|2|1|||-"}},
      {"-(2+3)*4", "ml", "-20", {"2|4||||-", "3|4||||-"}},
      {"2*(3+4)", "ml", "14", {"2|3|||", "2|4|||"}},
      {"5", "ml", "5", {}},
      {"10/2", "ml", "5", {}},
      {"A1*2", "ml", "4", {}},
      {"2*3", "ml", "7", {}},
      {"(2+3", "ml", "5", {}},
  };
  for (const Cas& x : cas) {
    const auto r = developperFormule(x.formule, x.unite, x.quantite);
    std::vector<std::string> obtenu;
    // A result with no value compares as an empty list of rows.
    if (r)
      for (const auto& l : *r) obtenu.push_back(texte(l));
    EXPECT_EQ(obtenu, x.lignes) << x.formule;
  }
}

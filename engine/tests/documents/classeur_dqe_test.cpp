/*
 * Builds a small project, prices it through Chiffrage and checks the DQE workbook model: formulas
 * and their cached amounts in each currency, texts that must not become formulas, labels and
 * direction by language, errors for unpriceable input, the counts of the screen view, and the file
 * name and bytes. Affaire gathers the states a Chiffrage needs; affaireType fills it with a fixed
 * tree and zero coefficients; classeur refreshes a Chiffrage from it and builds the model; cellule
 * reads a cell by spreadsheet reference.
 */
#include "documents/classeur_dqe.hpp"

#include "core/calc_error.hpp"
#include "documents/dqe.hpp"
#include "documents/ecriture_xlsx.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace ovrelia {
namespace {

// Lot A (root) holding P1, P3 (no quantity) and sub-lot B with P2 (mentions,
// a designation that reads like a formula); R sits directly at the root.
struct Affaire {
  // Each field starts from the empty or default state of its kind, so an Affaire left as built has
  // no lot or poste, which the error test uses as an empty take-off.
  Valeur metre = metreVide();
  Valeur prix = prixParDefaut();
  Valeur ressources = test::etatAvecBibliotheque();
  Valeur parametres = parametresParDefaut();
  Valeur fiche =
      Valeur::objet({{"nom", Valeur("Lycée: bloc A/B")}, {"client", Valeur("@Mairie")}, {"pays", Valeur("CI")}});

  // Adds a node in m² under parent, copies each extra field onto it, then prices it as direct with
  // the given dry cost; each avec returns a new value, so metre is rebuilt at every step.
  void poste(const std::string& id, const std::string& parent, const char* quantite, const char* debourse,
             Valeur champs = Valeur::objet()) {
    metre = test::poste(metre, id, parent, "m²", quantite);
    champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) {
      metre = metre.avec("noeuds", metre["noeuds"].avec(id, metre["noeuds"][id].avec(nom, v)));
    });
    prix =
        modifierTarification(prix, id, Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur(debourse)}}));
  }
};

// premierDebourse sets P1's dry cost, so a test can make the whole total negative.
Affaire affaireType(const char* premierDebourse = "1000.44") {
  Affaire a;
  a.metre = test::lot(a.metre, "A", std::string(kRacine),
                      Valeur::objet({{"code", Valeur("1")}, {"designation", Valeur("GROS OEUVRE")}}));
  a.metre = test::lot(a.metre, "B", "A", Valeur::objet({{"code", Valeur("1.2")}, {"designation", Valeur("Dallage")}}));
  a.poste("P1", "A", "12.5", premierDebourse);
  a.poste("P2", "B", "2", "3",
          Valeur::objet({{"designation", Valeur("=HYPERLINK(\"http://x\")")},
                         {"prestation", Valeur("fourniture")},
                         {"natureQuantite", Valeur("forfaitaire")}}));
  a.poste("P3", "A", "", "5");
  a.poste("R", std::string(kRacine), "1", "7", Valeur::objet({{"code", Valeur("-5")}, {"designation", Valeur("+1")}}));
  // With every K field at zero the selling price equals the dry cost: P1 is 12.5 × 1000.44 =
  // 12505.5, shown as 12506 where the currency has no decimals.
  for (const char* champ : {"fraisChantier", "fraisGeneraux", "aleas", "benefice"}) a.prix = fixerK(a.prix, champ, "0");
  a.parametres = a.parametres.avec("arrondi", Valeur::depuisJson(R"({"pas":"0.01","sens":"proche"})"));
  return a;
}

ModeleClasseur classeur(const Affaire& a, const char* langue = "fr") {
  Chiffrage c;
  c.actualiser({"aff", a.metre, a.prix, a.ressources, a.parametres, a.fiche});
  OptionsClasseur o;
  o.langue = langue;
  // A fixed current time keeps the date written in F5 stable.
  o.aujourdhui = "2026-12-14T09:00:00.000Z";
  return classeurDqe(c, o);
}

const CelluleClasseur* cellule(const ModeleClasseur& m, const std::string& ref) {
  // Only one-letter columns are read; "F13" gives column 5 and row 12, both 0-based.
  int col = ref[0] - 'A';
  int ligne = std::stoi(ref.substr(1)) - 1;
  for (const CelluleClasseur& c : m.cellules)
    if (c.ligne == ligne && c.colonne == col) return &c;
  return nullptr;
}

std::string texteEn(const ModeleClasseur& m, const std::string& ref) {
  const CelluleClasseur* c = cellule(m, ref);
  return c ? c->texte : "";
}

bool contientTexte(const ModeleClasseur& m, std::string_view morceau) {
  for (const CelluleClasseur& c : m.cellules)
    if (c.texte.find(morceau) != std::string::npos) return true;
  return false;
}

// Rows: 9 lot A, 10 lot B, 11 P2, 12 subtotal B, 13 P1, 14 P3, 15 subtotal A,
// 16 R; 17 empty, 18 recap heading, 19 recap of A, 20 HT, 21 VAT, 22 TTC.
TEST(ClasseurDqe, FormulasCarryTheEngineAmountsInEachCurrency) {
  struct Cas {
    const char* devise;
    const char* p1;
    const char* sousTotalB;
    const char* sousTotalA;
    const char* totalHt;
    const char* tva;
    const char* totalTtc;
    const char* format;
  };
  // Total HT is 12506 + 6 + 7 = 12519 in XOF, with P2 at 2 × 3 and R at 1 × 7; 18 % of it is
  // 2253.42, rounded to 2253. In EUR, 12518.5 × 0.18 gives 2253.33.
  for (const Cas& x : {Cas{"XOF", "12506", "6", "12512", "12519", "2253", "14772", "#,##0"},
                       Cas{"EUR", "12505.5", "6", "12511.5", "12518.5", "2253.33", "14771.83", "#,##0.00"}}) {
    SCOPED_TRACE(x.devise);
    Affaire a = affaireType();
    a.ressources = test::etatAvecBibliotheque(x.devise);
    ModeleClasseur m = classeur(a);
    const std::string dec = std::string(x.devise) == "XOF" ? "0" : "2";
    struct Attendu {
      const char* ref;
      std::string formule;
      const char* valeur;
    };
    // Subtotals add column F only over rows marked P in column G, so F15 spans subtotal B in F12
    // yet adds only P2 and P1, and no amount is counted twice.
    for (const Attendu& f : {Attendu{"F13", "ROUND(D13*E13," + dec + ")", x.p1},
                             {"F11", "ROUND(D11*E11," + dec + ")", "6"},
                             {"F12", "SUMIFS(F10:F11,G10:G11,\"P\")", x.sousTotalB},
                             {"F15", "SUMIFS(F9:F14,G9:G14,\"P\")", x.sousTotalA},
                             {"F19", "F15", x.sousTotalA},
                             {"F20", "SUMIFS(F9:F16,G9:G16,\"P\")", x.totalHt},
                             {"F21", "ROUND(F20*18/100," + dec + ")", x.tva},
                             {"F22", "F20+F21", x.totalTtc}}) {
      const CelluleClasseur* c = cellule(m, f.ref);
      ASSERT_NE(c, nullptr) << f.ref;
      EXPECT_EQ(c->genre, GenreCellule::formule) << f.ref;
      EXPECT_EQ(c->texte, f.formule) << f.ref;
      EXPECT_EQ(c->valeur, f.valeur) << f.ref;
    }
    // P3 has no amount cell yet is still marked P.
    EXPECT_EQ(cellule(m, "F14"), nullptr);  // P3 has no amount
    EXPECT_EQ(texteEn(m, "G14"), "P");
    EXPECT_EQ(m.colonnes[5].nombre, x.format);
    EXPECT_EQ(texteEn(m, "E8"), std::string("P.U. HT (") + x.devise + ")");
    // Only root lots are recapped: the root poste R has no recap row.
    EXPECT_EQ(texteEn(m, "B18"), "Récapitulatif");
    EXPECT_EQ(texteEn(m, "B20"), "Total HT");
  }
}

TEST(ClasseurDqe, TextsThatLookLikeFormulasStayTextAndMentionsFollowTheDesignation) {
  ModeleClasseur m = classeur(affaireType());
  // P2's designation starts with '=', and R's code and designation start with '-' and '+'; a
  // spreadsheet would read such cells as formulas, so each must stay text.
  for (const char* ref : {"B11", "A16", "B16", "B6"}) {
    const CelluleClasseur* c = cellule(m, ref);
    ASSERT_NE(c, nullptr) << ref;
    EXPECT_EQ(c->genre, GenreCellule::texte) << ref;
  }
  EXPECT_EQ(texteEn(m, "B11"), "=HYPERLINK(\"http://x\") (fourniture seule · forfaitaire (qf))");
  EXPECT_EQ(texteEn(m, "B12"), "Sous-total 1.2 Dallage");
  EXPECT_EQ(cellule(m, "B11")->format.retrait, 2);
  EXPECT_EQ(texteEn(m, "F5"), "14 déc. 2026");
  EXPECT_EQ(m.nomFichier, "DQE Lycée bloc A B.xlsx");
}

TEST(ClasseurDqe, LanguageSetsLabelsDirectionAndTheSentenceInWords) {
  struct Cas {
    const char* langue;
    const char* feuille;
    const char* entete;
    bool droiteAGauche;
    const char* phrase;  // empty: none
  };
  // Arabic keeps the French labels but turns the sheet right to left and writes no sentence in
  // words, so only one merge remains; otherwise the sentence sits in A24, merged on 0-based row
  // 23.
  for (const Cas& x :
       {Cas{"fr", "DQE", "N° prix", false, "Arrêté le présent devis à la somme de quatorze mille sept cent"},
        Cas{"en", "BOQ", "Item no.", false, "This quote amounts to fourteen thousand seven hundred"},
        Cas{"ar", "DQE", "N° prix", true, ""}}) {
    SCOPED_TRACE(x.langue);
    ModeleClasseur m = classeur(affaireType(), x.langue);
    EXPECT_EQ(m.nomFeuille, x.feuille);
    EXPECT_EQ(texteEn(m, "A8"), x.entete);
    EXPECT_EQ(m.droiteAGauche, x.droiteAGauche);
    if (*x.phrase) {
      EXPECT_EQ(texteEn(m, "A24").rfind(x.phrase, 0), 0u) << texteEn(m, "A24");
      ASSERT_EQ(m.fusions.size(), 2u);
      EXPECT_EQ(m.fusions[1].ligne, 23);
    } else {
      EXPECT_EQ(m.fusions.size(), 1u);
    }
  }
  Affaire dpgf = affaireType();
  // Country FR turns the sheet into a DPGF with its own title.
  dpgf.fiche = dpgf.fiche.avec("pays", Valeur("FR"));
  ModeleClasseur m = classeur(dpgf);
  EXPECT_EQ(m.nomFeuille, "DPGF");
  EXPECT_EQ(texteEn(m, "A4"), "DÉCOMPOSITION DU PRIX GLOBAL ET FORFAITAIRE");
}

TEST(ClasseurDqe, NegativeTotalKeepsTheWorkbookWithoutWordsAndFailingDqeGivesNone) {
  // P1 at 12.5 × -5000 = -62500 makes the total negative; the workbook is still built but carries
  // no amount in words.
  ModeleClasseur negatif = classeur(affaireType("-5000"));
  EXPECT_EQ(cellule(negatif, "F22")->valeur.front(), '-');
  EXPECT_FALSE(contientTexte(negatif, "Arrêté"));

  struct Cas {
    const char* nom;
    Affaire affaire;
    const char* message;
  };
  Affaire negative = affaireType();
  negative.poste("N", "A", "-3", "1");
  Affaire vide;
  for (const Cas& x : {Cas{"negative quantity", negative, "La quantité d'un poste ne peut pas être négative"},
                       Cas{"empty take-off", vide, "Le DQE est vide"}}) {
    // ADD_FAILURE is reached only if classeur returns; the expected error is matched on its
    // message.
    try {
      classeur(x.affaire);
      ADD_FAILURE() << x.nom;
    } catch (const CalcError& e) {
      EXPECT_STREQ(e.what(), x.message) << x.nom;
    }
  }
}

// The counts the screen's badge and footer show, with the rows' reasons.
TEST(VueDqe, CountsPostesByReasonForNoAmount) {
  Affaire a = affaireType();
  a.poste("S", "A", "2", "");    // no dry cost: no selling price
  a.poste("Z", "B", "0", "40");  // zero quantity: an amount of 0, complete
  Chiffrage c;
  c.actualiser({"aff", a.metre, a.prix, a.ressources, a.parametres, a.fiche});
  Valeur v = dqeEnValeur(c);
  struct Cas {
    const char* champ;
    const char* json;
  };
  // Six postes: P1, P2, P3, R, S and Z; incomplets counts P3 without quantity and S without price,
  // while Z at quantity 0 counts as complete. totalHt stays 12519, since S adds nothing and Z adds
  // 0, and it is written as a JSON string.
  for (const Cas& x : {Cas{"postes", "6"}, Cas{"incomplets", "2"}, Cas{"sansQuantite", "1"}, Cas{"sansPrix", "1"},
                       Cas{"aChiffrer", "1"}, Cas{"quantitesNulles", "1"}, Cas{"totalHt", "\"12519\""}}) {
    EXPECT_EQ(v[x.champ].enJson(), x.json) << x.champ;
  }
  std::map<std::string, std::string> raisons;
  for (const Valeur& l : v["lignes"].elements())
    if (l["type"].texte() == "poste") raisons[std::string(l["id"].texte())] = l["raison"].enJson();
  EXPECT_EQ(raisons["P3"], "\"sansQuantite\"");
  EXPECT_EQ(raisons["S"], "\"sansPrix\"");
  // A complete poste has the JSON null as its reason.
  EXPECT_EQ(raisons["Z"], "null");
}

TEST(ClasseurDqe, FileNameIsCleanedAndCut) {
  struct Cas {
    const char* court;
    std::string nom;
    std::string attendu;
  };
  // 130 characters of two bytes each; the expected name keeps 116 of them, 232 bytes, so the cut
  // falls on a character boundary.
  std::string long_;
  for (int i = 0; i < 130; ++i) long_ += "é";
  // Characters a file name cannot hold are dropped or turned into spaces, runs of spaces are
  // collapsed and the edges trimmed; with nothing left of the name and no short name, DQE.xlsx is
  // used.
  for (const Cas& x :
       {Cas{"DQE", "Lycée: bloc A/B", "DQE Lycée bloc A B.xlsx"}, Cas{"DPGF", " a \\/:*?\"<>| b ", "DPGF a b.xlsx"},
        Cas{"", "***", "DQE.xlsx"}, Cas{"BOQ", long_, "BOQ " + long_.substr(0, 116 * 2) + ".xlsx"}}) {
    EXPECT_EQ(nomFichierClasseur(x.court, x.nom), x.attendu) << x.nom;
  }
}

TEST(ClasseurDqe, WriterLeavesAZipFileOrNothing) {
  ModeleClasseur m = classeur(affaireType());
  std::string octets = octetsXlsx(m);
  ASSERT_GT(octets.size(), 1000u);
  EXPECT_EQ(octets.substr(0, 2), "PK");
  // Writing into a directory that does not exist must throw runtime_error and leave no file
  // behind.
  std::filesystem::path impossible = std::filesystem::temp_directory_path() / "ovrelia-absent" / "x.xlsx";
  EXPECT_THROW(ecrireXlsx(m, impossible.string()), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(impossible));
}

}  // namespace
}  // namespace ovrelia

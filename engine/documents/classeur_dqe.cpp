/*
 * Lays out a DQE or DPGF bill as a ModeleClasseur from a Chiffrage: company and project header in
 * rows 0 to 5, column titles in row 7, one row per node of c.arbre() from row 8, a subtotal row
 * after each lot, a summary of root lots, then HT, VAT and TTC totals and, when available, the
 * amount in words. Amounts are Excel formulas whose cached value is the engine's own figure, so
 * the sheet can recalculate but opens with the engine's numbers. Poste rows get "P" in the hidden
 * column G, and every SUMIFS adds only those rows, so subtotal rows are never counted twice. Lots
 * are closed in tree order by fermerJusqua using each lot's fin index.
 */
#include "documents/classeur_dqe.hpp"

#include "core/calc_error.hpp"
#include "core/dates.hpp"
#include "core/pays.hpp"
#include "core/texte.hpp"
#include "documents/en_lettres.hpp"
#include "pricing/chiffrage.hpp"
#include "pricing/commun.hpp"

#include <array>

namespace ovrelia {
namespace {

constexpr int kPremiereLigne = 8;  // row 9 of the sheet: the first DQE row
// Zero-based column indices; G is the hidden marker column (its column entry has the hidden flag).
enum Col { A, B, C, D, E, F, G };

// The workbook's own words. Arabic keeps the French ones: the client reads a
// French or English bill, the sheet only runs right to left.
struct Libelles {
  const char* titreDqe;
  const char* titreDpgf;
  const char* projet;
  const char* client;
  const char* date;
  // Titles for columns A to F; the last two get the currency appended in classeurDqe.
  std::array<const char*, 6> colonnes;
  const char* sousTotal;  // followed by a blank and the lot
  const char* recapitulatif;
  const char* totalHt;
  const char* tva;  // followed by a blank, the rate and " %"
  const char* totalTtc;
  const char* fourniture;
  const char* pose;
  const char* forfaitaire;
};

const Libelles kFrancais{"DEVIS QUANTITATIF ET ESTIMATIF",
                         "DÉCOMPOSITION DU PRIX GLOBAL ET FORFAITAIRE",
                         "Projet",
                         "Client",
                         "Date",
                         {"N° prix", "Désignation", "U", "Qté", "P.U. HT", "Montant HT"},
                         "Sous-total",
                         "Récapitulatif",
                         "Total HT",
                         "TVA",
                         "Total TTC",
                         "fourniture seule",
                         "pose seule",
                         "forfaitaire (qf)"};
const Libelles kAnglais{"BILL OF QUANTITIES",
                        "LUMP-SUM PRICE BREAKDOWN",
                        "Project",
                        "Client",
                        "Date",
                        {"Item no.", "Description", "Unit", "Qty", "Rate excl. tax", "Amount excl. tax"},
                        "Subtotal",
                        "Summary",
                        "Total excl. tax",
                        "VAT",
                        "Total incl. tax",
                        "supply only",
                        "fix only",
                        "fixed (qf)"};

// Any language other than "en", "ar" included, gets the French labels.
const Libelles& libelles(std::string_view langue) { return langue == "en" ? kAnglais : kFrancais; }

// "F12" for the column F (5) of the row 11 (from 0).
std::string cellule(int col, int ligne) {
  std::string r(1, static_cast<char>('A' + col));
  r += std::to_string(ligne + 1);
  return r;
}

// SUMIFS over F of the rows whose hidden type column G holds "P" (postes).
std::string sommeDesPostes(int premiere, int derniere) {
  std::string f = "SUMIFS(";
  f.append(cellule(F, premiere)).append(":").append(cellule(F, derniere)).append(",");
  f.append(cellule(G, premiere)).append(":").append(cellule(G, derniere)).append(",\"P\")");
  return f;
}

// "#,##0" without decimals, else "#,##0." and one zero per decimal.
std::string formatMonnaie(int decimales) {
  return decimales <= 0 ? "#,##0" : "#,##0." + std::string(static_cast<std::size_t>(decimales), '0');
}

// Cuts a UTF-8 text to `n` characters.
std::string coupe(std::string_view texte, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < texte.size(); ++i) nextCodePoint(texte, pos);
  return std::string(texte.substr(0, pos));
}

// A supply-only poste that is also lump-sum gives "fourniture seule · forfaitaire (qf)"; an empty
// result adds nothing to the designation.
std::string mentions(const Valeur& noeud, const Libelles& l) {
  std::string m;
  std::string_view prestation = texteDe(noeud, "prestation");
  if (prestation == "fourniture") m = l.fourniture;
  else if (prestation == "pose") m = l.pose;
  if (texteDe(noeud, "natureQuantite") == "forfaitaire") m += (m.empty() ? "" : " · ") + std::string(l.forfaitaire);
  return m;
}

}  // namespace

// "address · telephone · e-mail · RCCM : x · NCC : y", empty parts left out.
std::string ligneContact(const Valeur& entreprise) {
  std::vector<std::string> parts;
  for (const char* champ : {"adresse", "telephone", "email"}) {
    std::string_view v = trimSpaces(texteDe(entreprise, champ));
    if (!v.empty()) parts.emplace_back(v);
  }
  std::string_view pays = texteDe(entreprise, "pays");
  if (aUnPack(pays)) {
    for (const std::string& nom : packDuPays(pays, "").identifiants) {
      std::string_view v = trimSpaces(texteDe(entreprise["identifiants"], nom));
      if (!v.empty()) parts.push_back(nom + " : " + std::string(v));
    }
  } else {
    std::string_view v = trimSpaces(texteDe(entreprise, "identifiantFiscal"));
    if (!v.empty()) parts.emplace_back(v);
  }
  std::string r;
  for (const std::string& p : parts) r += (r.empty() ? "" : " · ") + p;
  return r;
}

namespace {

// Thin writer that appends cell records to the model it holds by reference, so the model must
// outlive it.
class Redaction {
 public:
  explicit Redaction(ModeleClasseur& m) : m_(m) {}
  void texte(int ligne, int col, std::string_view t, const FormatCellule& f = {}) {
    // Empty unformatted text is dropped; empty formatted cells are kept so lot rows show their
    // fill across C to F.
    if (t.empty() && f == FormatCellule{}) return;
    m_.cellules.push_back({ligne, col, GenreCellule::texte, std::string(t), {}, f});
  }
  void nombre(int ligne, int col, const Decimal& v, const FormatCellule& f) {
    m_.cellules.push_back({ligne, col, GenreCellule::nombre, {}, v.toString(), f});
  }
  // The formula goes in the text field and the cached value, as decimal text, in the value field.
  void formule(int ligne, int col, std::string f, const Decimal& cache, const FormatCellule& format) {
    m_.cellules.push_back({ligne, col, GenreCellule::formule, std::move(f), cache.toString(), format});
  }

 private:
  ModeleClasseur& m_;
};

}  // namespace

// "dpgf" gives DPGF in every language; any other document is DQE, or BOQ in English.
std::string nomCourtDocument(std::string_view document, std::string_view langue) {
  if (document == "dpgf") return "DPGF";
  return langue == "en" ? "BOQ" : "DQE";
}

// Characters that file names cannot hold become spaces; the name is cut to 120 characters and
// trimmed, and falls back to "DQE" when nothing is left.
std::string nomFichierClasseur(std::string_view nomCourt, std::string_view nomAffaire) {
  std::string brut = std::string(nomCourt) + " " + std::string(nomAffaire);
  std::string propre;
  for (char c : brut) propre += std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos ? c : ' ';
  std::string nom = coupe(blancsReduits(propre), 120);
  nom = std::string(trimSpaces(nom));
  return (nom.empty() ? "DQE" : nom) + ".xlsx";
}

// A date lireDate cannot read comes back as given; otherwise the month indexes a table, so it must
// be 1 to 12.
std::string dateMoyenne(std::string_view iso, std::string_view langue) {
  static constexpr std::array<const char*, 12> kMoisFr{"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                                       "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
  static constexpr std::array<const char*, 12> kMoisEn{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int a = 0, m = 0, j = 0;
  if (!lireDate(iso, a, m, j)) return std::string(iso);
  const auto mois = static_cast<std::size_t>(m - 1);
  if (langue == "en") return std::string(kMoisEn[mois]) + " " + std::to_string(j) + ", " + std::to_string(a);
  return std::to_string(j) + " " + kMoisFr[mois] + " " + std::to_string(a);
}

// Throws CalcError with the totals' error when they are unavailable, and "dqe.vide" for an empty
// tree.
ModeleClasseur classeurDqe(const Chiffrage& c, const OptionsClasseur& o) {
  const TotauxDqe& t = c.dqe();
  if (!t.disponible) throw CalcError(t.erreur);
  if (c.arbre().empty()) throw CalcError("dqe.vide", {});
  const Libelles& l = libelles(o.langue);
  const Valeur& entreprise = c.entrees().parametres["entreprise"];
  const Valeur& fiche = c.entrees().fiche;

  ModeleClasseur m;
  const std::string court = nomCourtDocument(t.document, o.langue);
  // Sheet names are cut to 31 characters, the spreadsheet limit.
  m.nomFeuille = coupe(court, 31);
  m.nomFichier = nomFichierClasseur(court, texteDe(fiche, "nom"));
  // Only "ar" turns the sheet right to left; its labels stay French.
  m.droiteAGauche = o.langue == "ar";
  const std::string monnaie = formatMonnaie(t.decimales);
  m.colonnes = {{11, {}, false},      {58, {}, false},      {8, {}, false}, {13, "#,##0.00##", false},
                {16, monnaie, false}, {19, monnaie, false}, {4, {}, true}};
  // Rough estimate of about six cells per tree row plus the fixed header and totals.
  m.cellules.reserve(c.arbre().size() * 6 + 40);
  Redaction r(m);

  FormatCellule gras;
  gras.gras = true;
  FormatCellule nomEntreprise = gras;
  nomEntreprise.taille = 14;
  r.texte(0, A, texteDe(entreprise, "nom"), nomEntreprise);
  r.texte(1, A, ligneContact(entreprise));
  FormatCellule titre = gras;
  titre.taille = 13;
  titre.centre = true;
  r.texte(3, A, t.document == "dpgf" ? l.titreDpgf : l.titreDqe, titre);
  // The title is merged across A to F on row 3.
  m.fusions.push_back({3, A, F});
  r.texte(4, A, l.projet, gras);
  r.texte(4, B, texteDe(fiche, "nom"));
  r.texte(4, E, l.date, gras);
  // An explicit date is written as given; otherwise today's date is formatted for the language.
  r.texte(4, F, o.date.empty() ? dateMoyenne(o.aujourdhui, o.langue) : o.date);
  r.texte(5, A, l.client, gras);
  r.texte(5, B, texteDe(fiche, "client"));

  FormatCellule entete = gras;
  entete.fond = 0xFFD9D9D9;
  entete.bordureHaut = entete.bordureBas = entete.centreVertical = entete.retour = true;
  for (int col = A; col <= F; ++col) {
    std::string texte = l.colonnes[static_cast<std::size_t>(col)];
    if (col >= E) texte += " (" + t.devise + ")";
    r.texte(7, col, texte, entete);
  }

  FormatCellule quantite;
  quantite.nombre = "#,##0.00##";
  FormatCellule prix;
  prix.nombre = monnaie;
  FormatCellule sousTotal;
  sousTotal.gras = sousTotal.italique = sousTotal.droite = sousTotal.retour = true;
  FormatCellule montantSousTotal = prix;
  montantSousTotal.gras = montantSousTotal.italique = montantSousTotal.bordureHaut = true;
  const std::string decimales = std::to_string(t.decimales);
  // An empty rate counts as 0 in both the label and the VAT formula.
  const std::string taux = t.tauxTva.empty() ? "0" : t.tauxTva;

  // The tree index of an open lot and the row of its header; the subtotal sums from that row,
  // whose G cell is empty.
  struct LotOuvert {
    std::size_t index;
    int ligne;
  };
  std::vector<LotOuvert> ouverts;
  std::vector<std::pair<std::size_t, int>> sousTotauxRacine;  // root lot index, its subtotal row
  int ligne = kPremiereLigne;
  // Closes, innermost first, every open lot whose fin is at most i, writing its subtotal row
  // before node i; a lot at index 0 with fin 3 holding postes 1 and 2 gets its subtotal just
  // before node 3. This expects fin to be one past the lot's last descendant.
  auto fermerJusqua = [&](std::size_t i) {
    while (!ouverts.empty() && c.arbre()[ouverts.back().index].fin <= i) {
      const LotOuvert lo = ouverts.back();
      ouverts.pop_back();
      const LigneArbre& lot = c.arbre()[lo.index];
      FormatCellule f = sousTotal;
      f.retrait = lot.profondeur;
      std::string nomLot(
          trimSpaces(std::string(texteDe(*lot.noeud, "code")) + " " + std::string(texteDe(*lot.noeud, "designation"))));
      r.texte(ligne, B, std::string(l.sousTotal) + " " + nomLot, f);
      r.formule(ligne, F, sommeDesPostes(lo.ligne, ligne - 1), lot.sousTotal, montantSousTotal);
      // Subtotal rows of root lots are kept so the summary can point at them.
      if (lot.profondeur == 0) sousTotauxRacine.emplace_back(lo.index, ligne);
      ++ligne;
    }
  };
  for (std::size_t i = 0; i < c.arbre().size(); ++i) {
    fermerJusqua(i);
    const LigneArbre& a = c.arbre()[i];
    if (a.lot) {
      FormatCellule f = gras;
      f.fond = a.profondeur == 0 ? 0xFFEDEDED : 0xFFF6F6F6;
      r.texte(ligne, A, texteDe(*a.noeud, "code"), f);
      FormatCellule fb = f;
      fb.retrait = a.profondeur;
      fb.retour = true;
      r.texte(ligne, B, texteDe(*a.noeud, "designation"), fb);
      // Blank filled cells so the lot band spans C to F.
      for (int col = C; col <= F; ++col) r.texte(ligne, col, "", f);
      ouverts.push_back({i, ligne});
      ++ligne;
      continue;
    }
    const PosteChiffre& p = *a.poste;
    r.texte(ligne, A, texteDe(p.noeud, "code"));
    std::string designation(texteDe(p.noeud, "designation"));
    std::string m2 = mentions(p.noeud, l);
    if (!m2.empty()) designation += " (" + m2 + ")";
    FormatCellule fb;
    fb.retrait = a.profondeur;
    fb.retour = true;
    r.texte(ligne, B, designation, fb);
    r.texte(ligne, C, texteDe(p.noeud, "unite"));
    // A missing quantity, price or amount leaves that cell blank.
    if (p.quantite.quantite) r.nombre(ligne, D, *p.quantite.quantite, quantite);
    if (p.calcul.prix) r.nombre(ligne, E, p.calcul.prix->pu, prix);
    if (p.montant) {
      // With 0 decimals, the amount on sheet row 12 reads ROUND(D12*E12,0).
      r.formule(ligne, F, "ROUND(" + cellule(D, ligne) + "*" + cellule(E, ligne) + "," + decimales + ")", *p.montant,
                prix);
    }
    r.texte(ligne, G, "P");
    ++ligne;
  }
  // Closes every lot still open after the last node.
  fermerJusqua(c.arbre().size());
  const int derniere = ligne - 1;

  ++ligne;  // one empty row
  r.texte(ligne++, B, l.recapitulatif, gras);
  // Each summary line points at its root subtotal cell instead of summing again.
  for (const auto& [index, ligneSousTotal] : sousTotauxRacine) {
    const LigneArbre& lot = c.arbre()[index];
    r.texte(ligne, A, texteDe(*lot.noeud, "code"));
    FormatCellule fb;
    fb.retour = true;
    r.texte(ligne, B, texteDe(*lot.noeud, "designation"), fb);
    r.formule(ligne, F, cellule(F, ligneSousTotal), lot.sousTotal, prix);
    ++ligne;
  }

  FormatCellule total = prix;
  total.gras = total.bordureHaut = true;
  const int ligneHt = ligne;
  r.texte(ligne, B, l.totalHt, gras);
  // Sums every poste from the first DQE row to the last body row; the G marker keeps subtotals
  // out.
  r.formule(ligne++, F, sommeDesPostes(kPremiereLigne, derniere), t.totalHt, total);
  r.texte(ligne, B, std::string(l.tva) + " " + taux + " %", gras);
  // With a rate of 18 and 0 decimals, the VAT reads ROUND(F30*18/100,0) when Total HT is on sheet
  // row 30.
  r.formule(ligne++, F, "ROUND(" + cellule(F, ligneHt) + "*" + taux + "/100," + decimales + ")", t.tva, total);
  r.texte(ligne, B, l.totalTtc, gras);
  // TTC is the HT cell plus the VAT cell on the next row.
  r.formule(ligne++, F, cellule(F, ligneHt) + "+" + cellule(F, ligneHt + 1), t.totalTtc, total);

  // A negative amount cannot be written in words: the sentence is left out, the workbook stays.
  if (!t.totalTtc.isNegative()) {
    // When montantEnLettres yields a sentence, it goes one row below the totals, merged across A
    // to F; otherwise no row is added.
    if (auto phrase = montantEnLettres(t.totalTtc, t.devise, t.decimales, o.langue)) {
      ligne += 1;
      FormatCellule italique;
      italique.italique = italique.retour = true;
      r.texte(ligne, A, *phrase, italique);
      m.fusions.push_back({ligne, A, F});
    }
  }
  return m;
}

}  // namespace ovrelia

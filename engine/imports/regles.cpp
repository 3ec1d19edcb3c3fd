// The rules analyser: both passes answered by fixed rules on the text it is
// given (the sample, or the context and one block), never on the document.
#include "core/messages.hpp"
#include "core/texte.hpp"
#include "imports/analyse.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace ovrelia {

namespace {

// One piece of a row line. colonne, the marks and the formula are set only for a piece in the form
// Letters[marks]:value.
struct CelluleTexte {
  std::string colonne;  // empty for a piece of another form
  bool gras = false, fond = false;
  std::string valeur;
  std::string formule;
};

struct LigneTexte {
  int n = 0;
  std::vector<CelluleTexte> cellules;
  // Returns the first piece in the given column, or null when the column is unset or absent from
  // this row.
  const CelluleTexte* en(const std::optional<std::string>& colonne) const {
    if (!colonne) return nullptr;
    for (const CelluleTexte& c : cellules)
      if (c.colonne == *colonne) return &c;
    return nullptr;
  }
};

bool commence(std::string_view t, std::string_view d) { return t.substr(0, d.size()) == d; }
bool majuscule(char c) { return c >= 'A' && c <= 'Z'; }
bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Keeps empty pieces: "a | | b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> couperSur(std::string_view t, std::string_view sep) {
  std::vector<std::string> morceaux;
  for (std::size_t debut = 0;;) {
    const std::size_t fin = t.find(sep, debut);
    morceaux.emplace_back(t.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut));
    if (fin == std::string_view::npos) return morceaux;
    debut = fin + sep.size();
  }
}

// "L12 | A[g]:texte{=C12*D12} | ..." ; none for a line of another form.
std::optional<LigneTexte> lireLigneTexte(std::string_view ligne) {
  // Digits stop adding to n once it reaches 100000000, and a digit left over then fails the " | "
  // test. So row numbers of up to nine digits are accepted and n stays within int.
  if (ligne.size() < 2 || ligne[0] != 'L' || !chiffre(ligne[1])) return std::nullopt;
  std::size_t i = 1;
  int n = 0;
  while (i < ligne.size() && chiffre(ligne[i]) && n < 100000000) n = n * 10 + (ligne[i++] - '0');
  LigneTexte l;
  l.n = n;
  // A bare "L12" is a row with no cells.
  if (i == ligne.size()) return l;
  if (ligne.substr(i, 3) != " | ") return std::nullopt;
  for (const std::string& piece : couperSur(ligne.substr(i + 3), " | ")) {
    CelluleTexte c;
    std::size_t j = 0;
    while (j < piece.size() && majuscule(piece[j])) ++j;
    std::size_t k = j;
    std::string marques;
    if (k < piece.size() && piece[k] == '[') {
      const std::size_t ferme = piece.find(']', k);
      if (ferme != std::string::npos) {
        marques = piece.substr(k + 1, ferme - k - 1);
        k = ferme + 1;
      }
    }
    // A piece is a cell only when it has capital letters then a colon, optionally with a [ ] group
    // of marks between them: g sets bold, f sets a fill. "C[g]:12,5{=A1*2}" gives column C, bold,
    // value "12,5" and formula "A1*2". Any other piece keeps its whole text as value, with no
    // column.
    if (j > 0 && k < piece.size() && piece[k] == ':') {
      c.colonne = piece.substr(0, j);
      for (const std::string& m : couperSur(marques, ",")) {
        if (m == "g") c.gras = true;
        if (m == "f") c.fond = true;
      }
      std::string valeur = piece.substr(k + 1);
      const std::size_t formule = valeur.rfind("{=");
      if (formule != std::string::npos && !valeur.empty() && valeur.back() == '}') {
        c.formule = valeur.substr(formule + 2, valeur.size() - formule - 3);
        valeur.resize(formule);
      }
      c.valeur = std::string(trimSpaces(valeur));
    } else {
      c.valeur = piece;
    }
    l.cellules.push_back(std::move(c));
  }
  return l;
}

// ---- Header recognition ----

enum class Role { Aucun, Unite, Quantite, Designation, Code, Pu, Montant };

bool motSuivi(std::string_view t, std::string_view mot) {
  return commence(t, mot) && (t.size() == mot.size() || !std::isalnum(static_cast<unsigned char>(t[mot.size()])));
}

// The tests run in this order and the first hit wins: unit, quantity, designation, code, unit
// price, amount. So "prix total" and "total" are read as amounts.
Role roleDeCellule(const std::string& valeur) {
  const std::string n = normaliser(valeur);
  if (n == "u" || n == "u." || commence(n, "unit")) return Role::Unite;
  if (commence(n, "qt") || commence(n, "quantite")) return Role::Quantite;
  for (const char* d : {"designation", "libelle", "description", "nature des travaux"})
    if (commence(n, d)) return Role::Designation;
  for (const char* d : {"n\xC2\xB0", "n.", "num", "art", "item"})
    if (commence(n, d)) return Role::Code;
  if (motSuivi(n, "no") || n == "lot" || n == "lots") return Role::Code;
  for (const char* d : {"pu", "p.u", "prix unit", "valeur"})
    if (commence(n, d)) return Role::Pu;
  for (const char* d : {"montant", "pt", "p.t", "prix total", "total"})
    if (commence(n, d)) return Role::Montant;
  return Role::Aucun;
}

// Accepts a run of digits or the letters IVXLC, then any .digits groups, then an optional dot, and
// the whole text must be used. "1.2.3", "IV." and "II.1" pass; "A1" and "1.a" do not.
bool ressembleANumero(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && (chiffre(v[i]) || std::string_view("IVXLC").find(v[i]) != std::string_view::npos)) ++i;
  if (i == 0) return false;
  while (i + 1 < v.size() && v[i] == '.' && chiffre(v[i + 1])) {
    ++i;
    while (i < v.size() && chiffre(v[i])) ++i;
  }
  if (i < v.size() && v[i] == '.') ++i;
  return i == v.size();
}

// Each role keeps its first column, except quantity, which collects every quantity column in
// header order. Hints for code and quantity are taken from at most the next 29 rows.
std::optional<ColonnesFeuille> reconnaitreEntete(const std::vector<LigneTexte>& lignes, std::size_t candidat) {
  const LigneTexte& entete = lignes[candidat];
  std::optional<std::string> unite, designation, code, pu, montant;
  std::vector<std::string> quantites;
  std::size_t indexUnite = 0, indexDesignation = 0;
  for (std::size_t i = 0; i < entete.cellules.size(); ++i) {
    const CelluleTexte& c = entete.cellules[i];
    if (c.colonne.empty() || c.valeur.empty()) continue;
    switch (roleDeCellule(c.valeur)) {
      case Role::Unite:
        if (!unite) unite = c.colonne, indexUnite = i;
        break;
      case Role::Quantite: quantites.push_back(c.colonne); break;
      case Role::Designation:
        if (!designation) designation = c.colonne, indexDesignation = i;
        break;
      case Role::Code:
        if (!code) code = c.colonne;
        break;
      case Role::Pu:
        if (!pu) pu = c.colonne;
        break;
      case Role::Montant:
        if (!montant) montant = c.colonne;
        break;
      case Role::Aucun: break;
    }
  }
  bool deduite = false;
  // With no designation header but both a unit and a quantity header, the piece just before the
  // unit becomes the designation, and the header row is set one row earlier. A piece without a
  // column cancels this guess.
  if (!designation && unite && !quantites.empty() && indexUnite > 0) {
    designation = entete.cellules[indexUnite - 1].colonne;
    indexDesignation = indexUnite - 1;
    deduite = !designation->empty();
    if (!deduite) designation.reset();
  }
  if (!designation) return std::nullopt;
  const std::size_t fin = std::min(lignes.size(), candidat + 30);
  // With no code header, a candidate column is tried: the column of the piece before the
  // designation, or, for a one-letter designation in first place, the letter before it (C gives
  // B). The candidate becomes the code column when at least half of its non-empty values below
  // look like numbers, so 5 of 10 passes and 4 of 10 does not.
  if (!code) {
    std::optional<std::string> candidate;
    if (indexDesignation > 0) {
      candidate = entete.cellules[indexDesignation - 1].colonne;
    } else if (designation->size() == 1 && (*designation)[0] > 'A') {
      candidate = std::string(1, static_cast<char>((*designation)[0] - 1));
    }
    if (candidate && !candidate->empty()) {
      std::size_t valeurs = 0, numeros = 0;
      for (std::size_t j = candidat + 1; j < fin; ++j)
        if (const CelluleTexte* c = lignes[j].en(candidate); c && !c->valeur.empty()) {
          ++valeurs;
          numeros += ressembleANumero(c->valeur);
        }
      if (valeurs > 0 && numeros * 2 >= valeurs) code = candidate;
    }
  }
  ColonnesFeuille k;
  k.ligneEntete = deduite ? entete.n - 1 : entete.n;
  k.code = code;
  k.designation = designation;
  k.unite = unite;
  k.pu = pu;
  k.montant = montant;
  if (!quantites.empty()) {
    k.quantite = quantites[0];
    // Reasons are codes the page words in the user's language (an AI analyser writes its own text).
    k.raisonQuantite = quantites.size() > 1 ? "quantite.premiere" : "quantite.seule";
    // The first quantity column, in header order, that the formulas below reference wins. A
    // reference must start a word and be followed by a digit. With columns D and F and the formula
    // F12*G12, F is chosen, and AD12 does not count for D.
    if (quantites.size() > 1) {
      std::string formules;
      for (std::size_t j = candidat + 1; j < fin; ++j)
        for (const CelluleTexte& c : lignes[j].cellules)
          if (!c.formule.empty()) formules += c.formule + " ";
      for (const std::string& q : quantites) {
        bool trouvee = false;
        for (std::size_t p = formules.find(q); p != std::string::npos && !trouvee; p = formules.find(q, p + 1)) {
          const bool debutDeMot = p == 0 || !std::isalnum(static_cast<unsigned char>(formules[p - 1]));
          trouvee = debutDeMot && p + q.size() < formules.size() && chiffre(formules[p + q.size()]);
        }
        if (trouvee) {
          k.quantite = q;
          k.raisonQuantite = "quantite.formule:" + q;
          break;
        }
      }
    }
  }
  return k;
}

// Only the first sheet that has a table and is neither hidden nor a copy is imported. A hidden
// table is given the role obsolete, and a later visible table gets dqe with reason
// feuille.autreRetenue.
Valeur etapeDocument(const std::string& contenu) {
  AnalyseDocument d;
  bool retenue = false;
  const std::vector<std::string> lignes = couperSur(contenu, "\n");
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    if (!commence(lignes[i], "## Feuille ")) continue;
    // "## Feuille N « nom »[ (MASQUÉE)] — K lignes non vides"
    static const std::regex entete(
        "^## Feuille (\\d+) \xC2\xAB (.*) \xC2\xBB( \\(MASQU\xC3\x89"
        "E\\))? \xE2\x80\x94 \\d+ lignes non vides$");
    std::smatch m;
    // A header that does not match is skipped, and the lines below it are not read as its rows. An
    // index longer than six digits is refused before stoi.
    if (!std::regex_match(lignes[i], m, entete) || m[1].length() > 6) continue;
    const int index = std::stoi(m[1]);
    const std::string nom = m[2];
    const bool masquee = m[3].matched;
    std::vector<LigneTexte> rangs;
    // Rows run up to the next sheet header. Row lines with no pieces are left out.
    for (std::size_t j = i + 1; j < lignes.size() && !commence(lignes[j], "## Feuille "); ++j)
      if (auto l = lireLigneTexte(lignes[j]); l && lignes[j].find(" | ") != std::string::npos)
        rangs.push_back(std::move(*l));
    std::optional<ColonnesFeuille> colonnes;
    // The first of the first 40 rows that reads as a header gives the sheet's columns.
    for (std::size_t c = 0; c < rangs.size() && c < 40 && !colonnes; ++c) colonnes = reconnaitreEntete(rangs, c);
    // A name ending in a bracketed number, such as "Devis (2)", counts as a copy.
    static const std::regex copie(".*\\(\\d+\\)\\s*$");
    const bool estCopie = std::regex_match(nom, copie);
    RoleFeuille r;
    r.index = index;
    r.importer = !retenue && colonnes && !masquee && !estCopie;
    r.role = colonnes ? (masquee ? "obsolete" : "dqe") : "autre";
    // The reasons are tried in order, so a hidden sheet without a table reports feuille.masquee
    // with role autre.
    r.raison = r.importer ? "feuille.retenue"
               : masquee  ? "feuille.masquee"
               : estCopie ? "feuille.copie"
               : colonnes ? "feuille.autreRetenue"
                          : "feuille.sansTableau";
    if (r.importer) {
      retenue = true;
      colonnes->feuille = index;
      d.colonnes.push_back(*colonnes);
    }
    d.feuilles.push_back(r);
  }
  return documentEnValeur(d);
}

// ---- Block step ----

int niveauDeCode(std::string code) {
  // Gives the depth of a code, ignoring a final dot. "0", "1" and a valid Roman numeral give 0,
  // "1.2" gives 1 and "2.3.1" gives 2. "", "IIII", "1..2" and "1a" give -1.
  if (!code.empty() && code.back() == '.') code.pop_back();
  if (code.empty()) return -1;
  if (code == "0") return 0;
  if (std::all_of(code.begin(), code.end(),
                  [](char c) { return std::string_view("IVXLC").find(c) != std::string_view::npos; })) {
    static const std::regex romain("^C{0,3}(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$");
    return std::regex_match(code, romain) ? 0 : -1;
  }
  int points = 0;
  bool attendChiffre = true;
  for (char c : code) {
    if (chiffre(c)) {
      attendChiffre = false;
    } else if (c == '.' && !attendChiffre) {
      ++points;
      attendChiffre = true;
    } else {
      return -1;
    }
  }
  return attendChiffre ? -1 : points;
}

bool estRomain(const std::string& code) {
  std::string c = code;
  if (!c.empty() && c.back() == '.') c.pop_back();
  return !c.empty() && c != "0" && niveauDeCode(c) == 0 &&
         std::all_of(c.begin(), c.end(), [](char x) { return !chiffre(x); });
}

// Builds the key a later total is matched against. It is the normalised code when that has three
// or more characters, as with "1.2". Otherwise it is the normalised designation cut at its first "
// - " or colon, so "A - Gros oeuvre" keeps only its letter.
std::string cleDeTitre(const std::string& designation, const std::string& code) {
  std::string codeNormalise = normaliser(code);
  if (!code.empty() && codeNormalise.size() >= 3) return codeNormalise;
  std::string n = normaliser(designation);
  const std::size_t tiret = n.find(" - "), deux = n.find(':');
  n = n.substr(0, std::min(tiret, deux));
  return std::string(trimSpaces(n));
}

// niveau is the code depth from 0. Titles inside a lot use 101 to 103, and 103 also marks
// carried-over lots whose code has no depth. A section title uses -1, and ligne is the row that
// children take as parent.
struct Niveau {
  int niveau;
  int ligne;
  std::string cle;
  bool romain = false;
  bool section = false;
};

bool estTotal(const std::string& n) {
  for (const char* d : {"total", "sous-total", "sous total", "soustotal", "montant total", "t.v.a", "total ttc",
                        "report", "a reporter"})
    if (commence(n, d)) return true;
  return motSuivi(n, "tva") || motSuivi(n, "ttc");
}

// The key inside the text as whole words: a one-letter title key (A - ...) is not found in every "total".
bool contientMots(const std::string& texte, const std::string& cle) {
  // Bytes of multi-byte UTF-8 characters count as letters, so an accented letter next to the key
  // also breaks the match.
  auto lettre = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); };
  for (std::size_t p = texte.find(cle); p != std::string::npos; p = texte.find(cle, p + 1)) {
    const std::size_t fin = p + cle.size();
    if ((p == 0 || !lettre(texte[p - 1])) && (fin == texte.size() || !lettre(texte[fin]))) return true;
  }
  return false;
}

// Rows such as "surfaces totales" are references, and they are tested only after the totals.
bool estReference(const std::string& n) {
  if (n.find("tota") == std::string::npos) return false;  // spares the expression on nearly every row
  static const std::regex r("^(lineaire|surface|volume|longueur)s?\\s+tota.*");
  return std::regex_match(n, r);
}

// Every row takes the first class that fits, in this order: ignored header or empty row, recap,
// total, reference, poste, numbered lot, then bold or filled title. A row that fits none is
// ignored with confidence 0.5.
Valeur etapeBloc(const std::string& contexte, const std::string& contenu) {
  const std::string prefixe = "Analyse du document : ";
  // contexte is the fixed prefix followed by the document analysis as JSON, and the prefix is
  // skipped by its length.
  const AnalyseDocument document =
      documentDepuisValeur(Valeur::depuisJson(std::string_view(contexte).substr(prefixe.size())));
  const std::vector<std::string> lignes = couperSur(contenu, "\n");
  // The sheet comes from the first sheet header in the block, or stays 0 when there is none.
  int feuille = 0;
  std::vector<Niveau> ouverts;
  for (const std::string& l : lignes) {
    static const std::regex entete("^## Feuille (\\d{1,6}) .*");
    std::smatch m;
    if (std::regex_match(l, m, entete)) {
      feuille = std::stoi(m[1]);
      break;
    }
  }
  const std::string lotsOuverts =
      "Lots ouverts \xC3\xA0 la fin du bloc pr\xC3\xA9"
      "c\xC3\xA9"
      "dent : ";
  // Lots still open at the end of the previous block come in one line, as entries joined by " > ",
  // each made of a row label and then the code. They are pushed with the code's depth, or 103, and
  // an empty key, so no total can close them by name.
  for (const std::string& l : lignes) {
    if (!commence(l, lotsOuverts)) continue;
    for (const std::string& e : couperSur(std::string_view(l).substr(lotsOuverts.size()), " > ")) {
      const auto lu = lireLigneTexte(e.substr(0, e.find(' ')));
      if (!lu) continue;
      const std::size_t blanc = e.find(' ');
      std::string premier;
      if (blanc != std::string::npos) {
        const std::string reste = e.substr(blanc + 1);
        premier = reste.substr(0, reste.find(' '));
      }
      const int niveau = niveauDeCode(premier);
      ouverts.push_back({niveau < 0 ? 103 : niveau, lu->n, "", false, false});
    }
  }
  const ColonnesFeuille* colonnes = document.colonnesDe(feuille);
  std::vector<LigneClassee> sortie;
  bool recapitulatif = false;
  for (const std::string& texteLigne : lignes) {
    if (commence(texteLigne, lotsOuverts) || commence(texteLigne, "## ")) continue;
    const auto rang = lireLigneTexte(texteLigne);
    if (!rang) continue;
    LigneClassee c;
    c.feuille = feuille;
    c.ligne = rang->n;
    c.confiance = 0.75;
    std::string designation, code;
    if (colonnes) {
      if (const CelluleTexte* d = rang->en(colonnes->designation)) designation = d->valeur;
      if (const CelluleTexte* k = rang->en(colonnes->code)) code = k->valeur;
    }
    // When the row has no code value, a designation that opens with a number is split. "3.2 -
    // Enduits" gives code "3.2", and "12) Peinture" gives code "12".
    if (code.empty() && !designation.empty() && chiffre(designation[0])) {
      static const std::regex numero("^(\\d+(?:\\.\\d+)*)\\s*(?:-|\xE2\x80\x93|\\.|\\))\\s*(.*)$");
      std::smatch m;
      if (std::regex_match(designation, m, numero)) {
        code = m[1];
        designation = m[2];
      }
    }
    c.designation = designation.empty() ? code : designation;
    if (!code.empty()) c.code = code;
    const std::optional<int> parentCourant = ouverts.empty() ? std::nullopt : std::optional<int>(ouverts.back().ligne);
    const std::string n = normaliser(c.designation);
    auto emettre = [&](const char* type, std::optional<int> parent) {
      c.type = type;
      c.parent = parent;
      sortie.push_back(c);
    };
    // A row is ignored when the sheet has no columns, when it is at or above the header row, or
    // when it has neither a code nor a designation.
    if (!colonnes || (colonnes->ligneEntete && rang->n <= *colonnes->ligneEntete) ||
        (code.empty() && designation.empty())) {
      emettre("ignorer", std::nullopt);
      continue;
    }
    // Once a row mentions recapitulatif, it and every later row in the block are recap rows.
    if (n.find("recapitulatif") != std::string::npos) recapitulatif = true;
    if (recapitulatif) {
      emettre("recapitulatif", std::nullopt);
      continue;
    }
    // A total hangs under the nearest open entry whose key appears in it as whole words, and
    // closes that entry and every entry above it. With lots 1 and 1.2 open, "total 1.2" hangs
    // under 1.2 and leaves lot 1 as the current entry. With no match, the total stays under the
    // current entry and closes nothing.
    if (estTotal(n)) {
      std::optional<int> parent = parentCourant;
      for (std::size_t i = ouverts.size(); i-- > 0;) {
        if (!ouverts[i].cle.empty() && contientMots(n, ouverts[i].cle)) {
          parent = ouverts[i].ligne;
          // The lot's own total closes it: a later total (before tax, VAT, all taxes
          // included) is not taken for another subtotal of the same lot.
          ouverts.resize(i);
          break;
        }
      }
      emettre("total", parent);
      continue;
    }
    if (estReference(n)) {
      c.remarque = "ligne.reference";
      emettre("reference", parentCourant);
      continue;
    }
    const CelluleTexte* unite = colonnes ? rang->en(colonnes->unite) : nullptr;
    const CelluleTexte* quantite = colonnes ? rang->en(colonnes->quantite) : nullptr;
    const std::string uniteTexte = unite ? unite->valeur : "";
    const std::string quantiteTexte = quantite ? quantite->valeur : "";
    std::string uniteNormalisee = normaliser(uniteTexte);
    const std::string qn = normaliser(quantiteTexte);
    if (!uniteNormalisee.empty() && uniteNormalisee.back() == '.') uniteNormalisee.pop_back();
    // A unit cell that repeats a header word is not a unit: unite, unites, unit, or u when the
    // quantity reads as a quantity header. This keeps a repeated header row from being taken as a
    // poste.
    const bool motDEntete = uniteNormalisee == "unite" || uniteNormalisee == "unites" || uniteNormalisee == "unit" ||
                            (uniteNormalisee == "u" && (commence(qn, "qt") || commence(qn, "quantite")));
    const bool quantiteChiffree = (!quantiteTexte.empty() && chiffre(quantiteTexte[0])) ||
                                  (quantiteTexte.size() > 1 && quantiteTexte[0] == '-' && chiffre(quantiteTexte[1]));
    if (quantiteChiffree || (!uniteTexte.empty() && !motDEntete)) {
      if (!uniteTexte.empty()) c.unite = uniteTexte;
      emettre("poste", parentCourant);
      continue;
    }
    // A digits-only code under an open Roman lot takes that lot's depth plus one. So "3" under
    // "II" gets depth 1 and nests inside it instead of closing it.
    int niveau = niveauDeCode(code);
    if (niveau >= 0 && !code.empty() && std::all_of(code.begin(), code.end(), [](char x) { return chiffre(x); })) {
      for (std::size_t i = ouverts.size(); i-- > 0;)
        if (ouverts[i].romain) {
          niveau = ouverts[i].niveau + 1;
          break;
        }
    }
    // A lot closes open non-section entries at its depth or deeper, and a section title stops the
    // closing. Its parent is the entry left on top.
    if (niveau >= 0 && !code.empty()) {
      while (!ouverts.empty() && !ouverts.back().section && ouverts.back().niveau >= niveau) ouverts.pop_back();
      emettre("lot", ouverts.empty() ? std::nullopt : std::optional<int>(ouverts.back().ligne));
      ouverts.push_back({niveau, rang->n, cleDeTitre(designation, code), estRomain(code), false});
      continue;
    }
    const bool marque = std::any_of(rang->cellules.begin(), rang->cellules.end(),
                                    [](const CelluleTexte& x) { return x.gras || x.fond; });
    if (marque) {
      // With no numbered lot open, a bold or filled row starts a new root section and clears the
      // stack. Inside a lot, "A - ..." ranks 101, "A1..." ranks 102 and other text ranks 103. The
      // title closes only titles of its rank or deeper.
      const bool lotOuvert =
          std::any_of(ouverts.begin(), ouverts.end(), [](const Niveau& x) { return x.niveau < 100 && !x.section; });
      if (!lotOuvert) {
        ouverts.clear();
        emettre("titre", std::nullopt);
        ouverts.push_back({-1, rang->n, cleDeTitre(designation, code), false, true});
      } else {
        static const std::regex lettre("^[A-Z]\\s*(-|\xE2\x80\x93).*"), lettreChiffres("^[A-Z]\\d+.*");
        const int niveauTitre = std::regex_match(c.designation, lettre)           ? 101
                                : std::regex_match(c.designation, lettreChiffres) ? 102
                                                                                  : 103;
        while (!ouverts.empty() && ouverts.back().niveau >= niveauTitre) ouverts.pop_back();
        emettre("titre", ouverts.empty() ? std::nullopt : std::optional<int>(ouverts.back().ligne));
        ouverts.push_back({niveauTitre, rang->n, cleDeTitre(designation, code), false, false});
      }
      continue;
    }
    // A row that fits no class is ignored with lower confidence.
    c.confiance = 0.5;
    c.remarque = "ligne.sansUnite";
    emettre("ignorer", std::nullopt);
  }
  return lignesEnValeur(sortie);
}

class AnalyseurRegles : public Analyseur {
 public:
  std::string description() const override { return "regles"; }
  ReponseAnalyseur analyser(const RequeteAnalyseur& r) override {
    if (!r.pdf.empty()) throw DonneeInvalide("import.reglesSansPdf", {});
    // An empty contexte selects the document step; otherwise the block step runs.
    Valeur resultat = r.contexte.empty() ? etapeDocument(r.contenu) : etapeBloc(r.contexte, r.contenu);
    // The record is checked against the shape asked for, as any analyser's.
    if (r.schema == "document") documentDepuisValeur(resultat);
    else lignesDepuisValeur(resultat);
    return {resultat, {}};
  }
};

}  // namespace

std::unique_ptr<Analyseur> analyseurRegles() { return std::make_unique<AnalyseurRegles>(); }

}  // namespace ovrelia

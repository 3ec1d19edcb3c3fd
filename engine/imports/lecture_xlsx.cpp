/*
 * Reads an XLSX workbook into the neutral model, one sheet per worksheet part. lireXlsx first
 * reads xl/workbook.xml and its relationships to find the shared strings, the styles and each
 * sheet. It then builds the shared string table and the style list, which every lireFeuille call
 * indexes by position. lireFeuille walks rows and cells in order, skips cells covered by merges,
 * writes numbers in date styles as ISO dates and expands shared formulas through formuleDeplacee.
 * Content that is out of order or too costly to read is refused with DonneeInvalide through
 * illisible.
 */
#include "imports/lecture_xlsx.hpp"

#include "core/messages.hpp"
#include "core/texte.hpp"
#include "imports/valeurs.hpp"
#include "imports/xml.hpp"
#include "imports/zip.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

namespace ovrelia {

namespace {

using xml::attribut;
using xml::enfant;
using xml::est;

[[noreturn]] void illisible(const std::string& detail) {
  throw DonneeInvalide("import.fichierIllisible", {{"detail", detail}});
}

// One entry per <xf> of cellXfs; a cell's s attribute is an index into this list.
struct Style {
  bool gras = false;
  bool fond = false;
  int retrait = 0;
  bool date = false;
};

// The text of a <t> with the _xHHHH_ escapes of Office decoded.
void ajouterTexte(std::string& sortie, std::string_view t) {
  for (std::size_t i = 0; i < t.size();) {
    // An escape needs seven characters with exactly four hex digits between _x and _, so "_x00e9_"
    // becomes é; any other underscore is copied as it stands.
    if (t[i] == '_' && i + 7 <= t.size() && t[i + 1] == 'x' && t[i + 6] == '_') {
      char* fin = nullptr;
      const std::string hex(t.substr(i + 2, 4));
      const unsigned long cp = std::strtoul(hex.c_str(), &fin, 16);
      if (fin == hex.c_str() + 4) {
        appendUtf8(sortie, static_cast<char32_t>(cp));
        i += 7;
        continue;
      }
    }
    sortie += t[i++];
  }
}

// A string item (<si> or <is>): its <t>, or the concatenation of its runs' <t>; phonetic runs left out.
std::string texteRiche(pugi::xml_node si) {
  std::string s;
  // Only direct <t> children and the <t> of <r> runs are read, so phonetic <rPh> runs add nothing.
  for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling()) {
    if (est(n, "t")) {
      ajouterTexte(s, n.text().get());
    } else if (est(n, "r")) {
      if (pugi::xml_node t = enfant(n, "t")) ajouterTexte(s, t.text().get());
    }
  }
  return s;
}

// Resolves a relationship target against a folder. A leading slash makes it absolute:
// "/xl/styles.xml" gives "xl/styles.xml". Each "../" drops the last folder of base: "../media/a"
// from "xl/" gives "media/a".
std::string chemin(std::string_view base, std::string_view cible) {
  if (!cible.empty() && cible[0] == '/') return std::string(cible.substr(1));
  std::string s(base);
  while (cible.substr(0, 3) == "../") {
    cible.remove_prefix(3);
    if (!s.empty()) s.pop_back();
    const std::size_t barre = s.rfind('/');
    s = barre == std::string::npos ? "" : s.substr(0, barre + 1);
  }
  return s + std::string(cible);
}

// The built-in format numbers 14 to 22 and 45 to 47 count as dates. A custom code is a date when
// it has a y or d outside quoted text and square brackets. So "dd/mm/yyyy" is a date, while
// "[h]:mm" and "0.00" are not; m alone never counts.
bool formatDate(int id, std::string_view code) {
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
  if (code.empty()) return false;
  bool guillemets = false, crochet = false;
  for (const char c : code) {
    if (c == '"') guillemets = !guillemets;
    else if (c == '[') crochet = true;
    else if (c == ']') crochet = false;
    else if (!guillemets && !crochet && (c == 'y' || c == 'Y' || c == 'd' || c == 'D')) return true;
  }
  return false;
}

std::vector<Style> lireStyles(ArchiveZip& zip, const std::string& partie) {
  std::vector<Style> styles;
  auto texte = zip.lire(partie);
  if (!texte) return styles;
  pugi::xml_document doc;
  const pugi::xml_node racine = xml::analyser(doc, *texte, "styles");
  std::map<int, std::string> formats;
  // Custom number formats keyed by their id; a built-in id has no entry and is judged by number
  // alone.
  for (pugi::xml_node n : enfant(racine, "numFmts").children())
    if (est(n, "numFmt")) formats[attribut(n, "numFmtId").as_int()] = attribut(n, "formatCode").value();
  std::vector<bool> policesGrasses;
  for (pugi::xml_node n : enfant(racine, "fonts").children()) {
    if (!est(n, "font")) continue;
    bool gras = false;
    if (pugi::xml_node b = enfant(n, "b")) {
      const pugi::xml_attribute val = attribut(b, "val");
      // Same rule as a bare <b/> in DOCX: no val means bold.
      gras = !val || std::strcmp(val.value(), "1") == 0 || std::strcmp(val.value(), "true") == 0;
    }
    policesGrasses.push_back(gras);
  }
  std::vector<bool> remplissages;
  for (pugi::xml_node n : enfant(racine, "fills").children()) {
    if (!est(n, "fill")) continue;
    const pugi::xml_node motif = enfant(n, "patternFill");
    const pugi::xml_node couleur = enfant(motif, "fgColor");
    // A fill counts as background only when it is solid with an rgb or theme foreground; pattern
    // fills and "none" do not.
    remplissages.push_back(std::strcmp(attribut(motif, "patternType").value(), "solid") == 0 &&
                           (attribut(couleur, "rgb") || attribut(couleur, "theme")));
  }
  for (pugi::xml_node xf : enfant(racine, "cellXfs").children()) {
    if (!est(xf, "xf")) continue;
    Style s;
    const std::size_t police = attribut(xf, "fontId").as_uint();
    const std::size_t remplissage = attribut(xf, "fillId").as_uint();
    // A fontId or fillId past the end of its list yields plain, unshaded text instead of an error.
    s.gras = police < policesGrasses.size() && policesGrasses[police];
    s.fond = remplissage < remplissages.size() && remplissages[remplissage];
    // A missing indent reads as 0; the value is kept within 0 to 250.
    s.retrait = std::clamp(attribut(enfant(xf, "alignment"), "indent").as_int(), 0, 250);
    const int format = attribut(xf, "numFmtId").as_int();
    const auto f = formats.find(format);
    s.date = formatDate(format, f == formats.end() ? std::string_view() : std::string_view(f->second));
    styles.push_back(s);
  }
  return styles;
}

// A cell reference such as B12: 0-based column and row; none when malformed.
bool lireReference(std::string_view r, int& colonne, int& ligne) {
  std::size_t i = 0;
  long long c = 0, l = 0;
  while (i < r.size() && ((r[i] >= 'A' && r[i] <= 'Z') || (r[i] >= 'a' && r[i] <= 'z')) && i < 4)
    c = c * 26 + ((r[i++] | 0x20) - 'a' + 1);
  const std::size_t chiffres = i;
  while (i < r.size() && r[i] >= '0' && r[i] <= '9' && i - chiffres < 8) l = l * 10 + (r[i++] - '0');
  if (c == 0 || i == chiffres || i != r.size() || l == 0) return false;
  colonne = static_cast<int>(c - 1);
  ligne = static_cast<int>(l - 1);
  return true;
}

std::string dateIso(double serie, bool base1904) {
  // Non-finite, negative or too-large serials fall back to plain number text instead of a date.
  if (!std::isfinite(serie) || serie < 0 || serie > 2958466) return nombreEnTexte(serie);
  // The fraction, that is the time of day, is dropped.
  long long jours = static_cast<long long>(std::floor(serie));
  // Day 0 of the 1900 system is 1899-12-31 and its day 60 the fictitious 1900-02-29.
  if (base1904) jours += 1462;
  else if (jours < 60) jours += 1;
  // Days since 1899-12-30 to a civil date (Howard Hinnant's algorithm).
  long long z = jours - 25569 + 719468;  // since 0000-03-01, 25569 days from 1899-12-30 to 1970-01-01
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2);
  char t[64];
  std::snprintf(t, sizeof t, "%04lld-%02lld-%02lld", y, m, d);
  return t;
}

struct Fusions {
  // For each of the 20000 x 60 positions: covered by a merged range without being its top-left cell.
  std::vector<bool> couvertes;
  // An empty vector means the sheet has no merges, so nothing is covered and no grid was
  // allocated.
  bool couverte(int ligne, int colonne) const {
    return !couvertes.empty() && couvertes[static_cast<std::size_t>(ligne) * kColonnesMax + colonne];
  }
};

Fusions lireFusions(pugi::xml_node feuille) {
  Fusions f;
  std::size_t travail = 0;
  for (pugi::xml_node m : enfant(feuille, "mergeCells").children()) {
    if (!est(m, "mergeCell")) continue;
    const std::string_view ref = attribut(m, "ref").value();
    const std::size_t deux = ref.find(':');
    int c1, l1, c2, l2;
    if (deux == std::string_view::npos || !lireReference(ref.substr(0, deux), c1, l1) ||
        !lireReference(ref.substr(deux + 1), c2, l2))
      continue;
    // Reversed corners such as "C3:B2" are put back in order.
    if (c2 < c1) std::swap(c1, c2);
    if (l2 < l1) std::swap(l1, l2);
    // Ranges starting outside the grid are ignored; those running past it are cut at the last row
    // or column.
    if (c1 >= kColonnesMax || l1 >= kLignesMax) continue;
    c2 = std::min(c2, kColonnesMax - 1);
    l2 = std::min(l2, kLignesMax - 1);
    // A genuine bill merges a few cells per row: beyond a whole grid's worth of work the file is refused.
    travail += static_cast<std::size_t>(l2 - l1 + 1) * static_cast<std::size_t>(c2 - c1 + 1);
    if (travail > std::size_t{4} * kLignesMax * kColonnesMax) illisible("trop de cellules fusionnées");
    if (f.couvertes.empty()) f.couvertes.assign(static_cast<std::size_t>(kLignesMax) * kColonnesMax, false);
    for (int l = l1; l <= l2; ++l)
      for (int c = c1; c <= c2; ++c)
        if (l != l1 || c != c1) f.couvertes[static_cast<std::size_t>(l) * kColonnesMax + c] = true;
  }
  return f;
}

struct Partage {
  int ligne, colonne;
  std::string formule;
};

FeuilleLue lireFeuille(pugi::xml_node racine, const std::vector<std::string>& chaines, const std::vector<Style>& styles,
                       bool base1904) {
  FeuilleLue feuille;
  const Fusions fusions = lireFusions(racine);
  std::unordered_map<std::string, Partage> partagees;
  int ligneCourante = -1;
  int colonnesLues = 0;
  for (pugi::xml_node rang : enfant(racine, "sheetData").children()) {
    if (!est(rang, "row")) continue;
    const pugi::xml_attribute r = attribut(rang, "r");
    // A row without r follows the previous one; rows must strictly increase, else the file is
    // refused.
    const int numero = r ? r.as_int() - 1 : ligneCourante + 1;
    if (numero <= ligneCourante || numero < 0) illisible("lignes de feuille dans le désordre");
    ligneCourante = numero;
    // A row past the grid ends the sheet, since later rows can only be higher.
    if (numero >= kLignesMax) break;
    LigneLue ligne;
    ligne.n = numero + 1;
    int colonneCourante = -1;
    for (pugi::xml_node c : rang.children()) {
      if (!est(c, "c")) continue;
      // A cell without r takes the next column. Columns must strictly increase within a row, so a
      // duplicate or backward reference is refused.
      int colonne = colonneCourante + 1, l = numero;
      if (const pugi::xml_attribute ref = attribut(c, "r")) {
        if (!lireReference(ref.value(), colonne, l))
          illisible(std::string("référence de cellule invalide : ") + ref.value());
      }
      if (colonne <= colonneCourante) illisible("cellules dans le désordre");
      colonneCourante = colonne;
      if (colonne >= kColonnesMax) break;
      if (fusions.couverte(numero, colonne)) continue;
      const std::size_t numeroStyle = attribut(c, "s").as_uint();
      const Style style = numeroStyle < styles.size() ? styles[numeroStyle] : Style{};
      const std::string_view type = attribut(c, "t").value();
      const pugi::xml_node v = enfant(c, "v");
      std::string texte;
      if (type == "s") {
        // The default of ~0u makes a missing or unparsable index fall out of range, leaving the
        // text empty.
        const std::size_t i = v.text().as_uint(~0u);
        if (v && i < chaines.size()) texte = chaines[i];
      } else if (type == "inlineStr") {
        texte = texteRiche(enfant(c, "is"));
      } else if (type == "b") {
        if (v) texte = v.text().as_int() ? "1" : "0";
      } else if (type == "str" || type == "e" || type == "d") {
        texte = v.text().get();
      } else if (v) {
        const char* brut = v.text().get();
        char* fin = nullptr;
        const double x = std::strtod(brut, &fin);
        // Text that does not start a number leaves the cell empty; otherwise a date style turns
        // the serial into an ISO date.
        if (fin != brut) texte = style.date ? dateIso(x, base1904) : nombreEnTexte(x);
      }
      std::optional<std::string> formule;
      if (const pugi::xml_node f = enfant(c, "f")) {
        std::string_view t = f.text().get();
        // A shared formula with text is the master: it is remembered under its si. A later cell
        // with the same si and no text gets the master's formula moved by the difference in row
        // and column. A master at row 2 with "A2*2" gives "A5*2" to a follower three rows below in
        // the same column.
        if (std::strcmp(attribut(f, "t").value(), "shared") == 0) {
          const std::string si = attribut(f, "si").value();
          if (!t.empty()) {
            partagees[si] = {numero, colonne, std::string(t)};
          } else if (const auto p = partagees.find(si); p != partagees.end()) {
            formule = formuleDeplacee(p->second.formule, numero - p->second.ligne, colonne - p->second.colonne);
          }
        }
        // Any other formula with text is kept as written; a follower whose master was never seen
        // keeps no formula.
        if (!formule && !t.empty()) formule = std::string(t);
      }
      texte = std::string(trimSpaces(texte));
      // Cells empty after trimming are kept only if they carry a formula.
      if (texte.empty() && !formule) continue;
      if (ligne.cellules.size() <= static_cast<std::size_t>(colonne)) ligne.cellules.resize(colonne + 1);
      Cellule& cellule = ligne.cellules[colonne].emplace();
      cellule.v = std::move(texte);
      cellule.f = std::move(formule);
      cellule.gras = style.gras;
      cellule.fond = style.fond;
      cellule.retrait = style.retrait;
      colonnesLues = std::max(colonnesLues, colonne + 1);
    }
    if (!ligne.cellules.empty()) feuille.lignes.push_back(std::move(ligne));
  }
  feuille.nbColonnes = colonnesLues;
  return feuille;
}

}  // namespace

// Shifts the relative references of a formula by the given rows and columns, leaving $-fixed parts
// alone. With one row and one column, A1+$B$2 gives B2+$B$2. A row below 1 or a negative column
// writes "#REF!" in place of the reference.
std::string formuleDeplacee(std::string_view f, int deltaLignes, int deltaColonnes) {
  std::string s;
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    // An unclosed quote copies the rest of the formula unchanged.
    if (c == '"') {  // a text constant is copied as it stands
      const std::size_t fin = f.find('"', i + 1);
      const std::size_t bout = fin == std::string_view::npos ? f.size() : fin + 1;
      s.append(f.substr(i, bout - i));
      i = bout;
      continue;
    }
    // A letter right after a letter, digit, underscore or dot belongs to the name before it and
    // cannot start a reference.
    const bool debutDeMot =
        i == 0 || !(std::isalnum(static_cast<unsigned char>(f[i - 1])) || f[i - 1] == '_' || f[i - 1] == '.');
    if (debutDeMot && (c == '$' || std::isalpha(static_cast<unsigned char>(c)))) {
      // [$]letters[$]digits not followed by a name character or "(" is a cell reference.
      std::size_t j = i;
      const bool colonneFixe = f[j] == '$';
      if (colonneFixe) ++j;
      const std::size_t lettres = j;
      while (j < f.size() && std::isalpha(static_cast<unsigned char>(f[j])) && j - lettres < 3) ++j;
      const std::size_t finLettres = j;
      const bool ligneFixe = j < f.size() && f[j] == '$';
      if (ligneFixe) ++j;
      const std::size_t chiffres = j;
      while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j])) && j - chiffres < 7) ++j;
      const bool suiteDeNom =
          j < f.size() && (std::isalnum(static_cast<unsigned char>(f[j])) || f[j] == '_' || f[j] == '(' || f[j] == '!');
      const auto col = indexColonne(f.substr(lettres, finLettres - lettres));
      if (finLettres > lettres && j > chiffres && !suiteDeNom && col) {
        const int ligne = std::atoi(std::string(f.substr(chiffres, j - chiffres)).c_str());
        const int nouvelleColonne = colonneFixe ? *col : *col + deltaColonnes;
        const int nouvelleLigne = ligneFixe ? ligne : ligne + deltaLignes;
        if (nouvelleColonne < 0 || nouvelleLigne < 1) {
          s += "#REF!";
        } else {
          if (colonneFixe) s += '$';
          s += lettreColonne(nouvelleColonne);
          if (ligneFixe) s += '$';
          s += std::to_string(nouvelleLigne);
        }
        i = j;
        continue;
      }
      // A name: copied whole so that its tail is never read as a reference.
      std::size_t k = i + (colonneFixe ? 1 : 0);
      while (k < f.size() && (std::isalnum(static_cast<unsigned char>(f[k])) || f[k] == '_' || f[k] == '.')) ++k;
      if (k == i) k = i + 1;
      s.append(f.substr(i, k - i));
      i = k;
      continue;
    }
    s += c;
    ++i;
  }
  return s;
}

DocumentLu lireXlsx(std::string_view octets) {
  ArchiveZip zip(octets);
  DocumentLu document{FormatFichier::Xlsx, {}};
  const std::string classeur = "xl/workbook.xml";
  auto texteClasseur = zip.lire(classeur);
  // The workbook part is the only one required; every other part falls back or is skipped when
  // absent.
  if (!texteClasseur) illisible("xl/workbook.xml absent");
  pugi::xml_document docClasseur;
  const pugi::xml_node racine = xml::analyser(docClasseur, *texteClasseur, "workbook");
  const pugi::xml_node proprietes = enfant(racine, "workbookPr");
  const std::string_view date1904 = attribut(proprietes, "date1904").value();
  // Only "1" or "true" select the 1904 date system for every sheet.
  const bool base1904 = date1904 == "1" || date1904 == "true";

  std::unordered_map<std::string, std::string> cibles;
  std::string partieChaines = "xl/sharedStrings.xml", partieStyles = "xl/styles.xml";
  if (auto rels = zip.lire("xl/_rels/workbook.xml.rels")) {
    pugi::xml_document doc;
    for (pugi::xml_node r : xml::analyser(doc, *rels, "workbook.xml.rels").children()) {
      if (!est(r, "Relationship")) continue;
      // Each relationship id maps to a path resolved against xl/; the shared-string and style
      // parts follow their relationship types and otherwise keep their default paths.
      const std::string cible = chemin("xl/", attribut(r, "Target").value());
      const std::string_view type = attribut(r, "Type").value();
      if (type.ends_with("/sharedStrings")) partieChaines = cible;
      if (type.ends_with("/styles")) partieStyles = cible;
      cibles[attribut(r, "Id").value()] = cible;
    }
  }

  std::vector<std::string> chaines;
  if (auto texte = zip.lire(partieChaines)) {
    pugi::xml_document doc;
    for (pugi::xml_node si : xml::analyser(doc, *texte, "sharedStrings").children())
      if (est(si, "si")) chaines.push_back(texteRiche(si));
  }
  const std::vector<Style> styles = lireStyles(zip, partieStyles);

  int numero = 0;
  for (pugi::xml_node s : enfant(racine, "sheets").children()) {
    if (!est(s, "sheet")) continue;
    ++numero;
    // A sheet whose relationship id is unknown falls back to the default part for its position
    // among the sheets, such as sheet3.xml for the third.
    const auto cible = cibles.find(attribut(s, "id").value());
    std::string partie =
        cible != cibles.end() ? cible->second : "xl/worksheets/sheet" + std::to_string(numero) + ".xml";
    auto texte = zip.lire(partie);
    if (!texte) continue;  // a chart sheet or a missing part: nothing to read
    pugi::xml_document doc;
    const pugi::xml_node racineFeuille = xml::analyser(doc, *texte, "worksheet");
    // A part whose root is not worksheet, such as a chart sheet, is skipped without creating a
    // sheet.
    if (!est(racineFeuille, "worksheet")) continue;
    FeuilleLue feuille = lireFeuille(racineFeuille, chaines, styles, base1904);
    feuille.nom = attribut(s, "name").value();
    const std::string_view etat = attribut(s, "state").value();
    // Hidden and very hidden sheets are still read, only flagged.
    feuille.masquee = etat == "hidden" || etat == "veryHidden";
    document.feuilles.push_back(std::move(feuille));
  }
  return document;
}

}  // namespace ovrelia

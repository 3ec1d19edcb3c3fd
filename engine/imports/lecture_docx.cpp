/*
 * Reads the tables of a DOCX archive's word/document.xml, one sheet per table. lireDocx walks the
 * body without recursion and collects the outermost tables. lireTableau turns each table into rows
 * of cells through lireCelluleDocx, which hands back any tables nested in a cell. lireDocx then
 * queues those nested tables right after their parent. Bold comes from vrai on the run's bold
 * elements and shading from fondColore.
 */
#include "imports/lecture_docx.hpp"

#include "core/texte.hpp"
#include "imports/xml.hpp"
#include "imports/zip.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace ovrelia {

namespace {

using xml::attribut;
using xml::est;

// An absent val counts as on, so a bare <w:b/> is bold; otherwise only "1", "true" or "on" turn it
// on, and "0" or "false" turn it off.
bool vrai(pugi::xml_node n) {
  const pugi::xml_attribute val = attribut(n, "val");
  return !val || std::strcmp(val.value(), "1") == 0 || std::strcmp(val.value(), "true") == 0 ||
         std::strcmp(val.value(), "on") == 0;
}

// Only a fill of exactly six hex digits counts; "auto" or an empty fill is no shading, and white
// in either case is no shading either.
bool fondColore(pugi::xml_node shd) {
  const std::string_view fill = attribut(shd, "fill").value();
  if (fill.size() != 6 ||
      !std::all_of(fill.begin(), fill.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return false;
  return !(fill == "FFFFFF" || fill == "ffffff");
}

// A cell's text, bold and shading, leaving out the tables nested in it (each
// is pushed onto `imbriquees` to become a sheet of its own). Walked without
// recursion: the depth of an untrusted document is not bounded.
Cellule lireCelluleDocx(pugi::xml_node tc, std::vector<pugi::xml_node>& imbriquees) {
  Cellule c;
  std::string brut;
  pugi::xml_node n = tc.first_child();
  while (n) {
    bool descendre = true;
    if (n.type() == pugi::node_element) {
      const std::string_view nom = xml::local(n.name());
      // Nested tables are not read into this cell's text; lireDocx reads them as separate sheets.
      if (nom == "tbl") {
        imbriquees.push_back(n);
        descendre = false;
      } else if (nom == "t") {
        brut += n.text().get();
        descendre = false;
      } else if (nom == "tab" || nom == "br" || nom == "cr") {
        brut += ' ';
      } else if (nom == "b") {
        c.gras = c.gras || vrai(n);
      } else if (nom == "shd") {
        c.fond = c.fond || fondColore(n);
      } else if (nom == "delText" || nom == "instrText") {
        descendre = false;
      }
    }
    if (descendre && n.first_child()) {
      n = n.first_child();
      continue;
    }
    // Next in document order, closing paragraphs on the way up.
    while (n != tc && !n.next_sibling()) {
      if (est(n, "p")) brut += ' ';
      n = n.parent();
    }
    if (n == tc) break;
    if (est(n, "p")) brut += ' ';
    n = n.next_sibling();
  }
  c.v = blancsReduits(brut);
  return c;
}

FeuilleLue lireTableau(pugi::xml_node tbl, std::vector<pugi::xml_node>& imbriquees) {
  FeuilleLue f;
  int numero = 0;
  for (pugi::xml_node tr : tbl.children()) {
    if (!est(tr, "tr")) continue;
    ++numero;
    // Rows past kLignesMax stop the read; ligne.n is the 1-based position among the <tr> elements.
    if (numero > kLignesMax) break;
    LigneLue ligne;
    ligne.n = numero;
    int colonne = 0;
    for (pugi::xml_node tc : tr.children()) {
      if (!est(tc, "tc")) continue;
      if (colonne >= kColonnesMax) break;
      Cellule c = lireCelluleDocx(tc, imbriquees);
      ++colonne;
      f.nbColonnes = std::max(f.nbColonnes, colonne);
      // An empty cell still counts toward nbColonnes but is not stored; the resize leaves earlier
      // gaps as empty cells, so a text in the third cell alone gives three slots with the first
      // two unset.
      if (c.v.empty()) continue;
      ligne.cellules.resize(colonne);
      ligne.cellules[colonne - 1] = std::move(c);
    }
    // Rows with no text at all are dropped, so the line numbers in f.lignes may skip values.
    if (!ligne.cellules.empty()) f.lignes.push_back(std::move(ligne));
  }
  return f;
}

}  // namespace

DocumentLu lireDocx(std::string_view octets) {
  ArchiveZip zip(octets);
  DocumentLu document{FormatFichier::Docx, {}};
  auto texte = zip.lire("word/document.xml");
  // Without a main document part the result is an empty document, not an error.
  if (!texte) return document;
  pugi::xml_document doc;
  const pugi::xml_node racine = xml::analyser(doc, *texte, "document");
  // Tables in document order: each top-level table, then the tables nested in it.
  std::vector<pugi::xml_node> aLire;
  for (pugi::xml_node n = racine.first_child(); n;) {
    if (est(n, "tbl")) {
      aLire.push_back(n);
    } else if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != racine && !n.next_sibling()) n = n.parent();
    if (n == racine) break;
    n = n.next_sibling();
  }
  for (std::size_t i = 0; i < aLire.size(); ++i) {
    std::vector<pugi::xml_node> imbriquees;
    FeuilleLue f = lireTableau(aLire[i], imbriquees);
    f.nom = "Tableau " + std::to_string(document.feuilles.size() + 1);
    document.feuilles.push_back(std::move(f));
    // Nested tables are inserted right after the current one, giving document order: table 1, the
    // tables inside it, then table 2.
    aLire.insert(aLire.begin() + static_cast<std::ptrdiff_t>(i) + 1, imbriquees.begin(), imbriquees.end());
    if (document.feuilles.size() >= 1000) break;  // beyond any bill's tables
  }
  return document;
}

}  // namespace ovrelia

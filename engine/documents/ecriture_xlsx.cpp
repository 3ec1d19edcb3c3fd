/*
 * Writes one or more workbook models to .xlsx through libxlsxwriter. ecrireClasseur opens the
 * workbook and sets the author from the first model. It then writes each model as a sheet through
 * ecrireFeuille, which lays out columns, page set-up, merged ranges and cells. One Formats cache,
 * shared by all sheets of a workbook, hands out a single library format per distinct
 * FormatCellule. octetsClasseur writes to a uniquely named temporary file, returns its bytes and
 * removes the file.
 */
#include "documents/ecriture_xlsx.hpp"

#include <xlsxwriter.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace ovrelia {
namespace {

// libxlsxwriter keeps one format object per distinct look; the model names looks by value.
class Formats {
 public:
  explicit Formats(lxw_workbook* classeur) : classeur_(classeur) {}
  // The default look maps to no format, so plain cells carry none. A look already seen returns its
  // earlier format, found by a linear search on equality. A new look is created once and kept for
  // the life of the workbook.
  lxw_format* de(const FormatCellule& f) {
    if (f == FormatCellule{}) return nullptr;
    for (auto& [cle, format] : formats_)
      if (cle == f) return format;
    lxw_format* x = workbook_add_format(classeur_);
    if (f.gras) format_set_bold(x);
    if (f.italique) format_set_italic(x);
    if (f.taille > 0) format_set_font_size(x, f.taille);
    if (f.fond != 0) {
      format_set_pattern(x, LXW_PATTERN_SOLID);
      // The model stores ARGB while the library takes 0xRRGGBB, so the alpha byte is masked off.
      format_set_bg_color(x, f.fond & 0xFFFFFFu);
    }
    if (f.couleur != 0) format_set_font_color(x, f.couleur & 0xFFFFFFu);
    if (f.bordureHaut) format_set_top(x, LXW_BORDER_THIN);
    if (f.bordureBas) format_set_bottom(x, LXW_BORDER_THIN);
    if (f.centre) format_set_align(x, LXW_ALIGN_CENTER);
    if (f.droite) format_set_align(x, LXW_ALIGN_RIGHT);
    if (f.centreVertical) format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
    if (f.retour) format_set_text_wrap(x);
    // The indent is clamped to 15 before it is narrowed to uint8_t.
    if (f.retrait > 0) format_set_indent(x, static_cast<uint8_t>(f.retrait > 15 ? 15 : f.retrait));
    if (!f.nombre.empty()) format_set_num_format(x, f.nombre.c_str());
    formats_.emplace_back(f, x);
    return x;
  }

 private:
  lxw_workbook* classeur_;
  std::vector<std::pair<FormatCellule, lxw_format*>> formats_;  // few looks: a list beats a key
};

// An empty or unreadable text gives 0, as strtod returns then.
double nombre(const std::string& texte) { return std::strtod(texte.c_str(), nullptr); }

void verifier(lxw_error e, const char* quoi) {
  if (e != LXW_NO_ERROR) throw std::runtime_error(std::string(quoi) + " : " + lxw_strerror(e));
}

// One sheet of the model into the workbook.
void ecrireFeuille(lxw_workbook* classeur, Formats& formats, const ModeleClasseur& m) {
  lxw_worksheet* feuille = workbook_add_worksheet(classeur, m.nomFeuille.c_str());
  if (!feuille) throw std::runtime_error("nom de feuille refusé : " + m.nomFeuille);
  // Each column's number format becomes a column-wide format. An empty one equals the default
  // look, so the column gets no format.
  for (std::size_t c = 0; c < m.colonnes.size(); ++c) {
    const ColonneClasseur& col = m.colonnes[c];
    FormatCellule f;
    f.nombre = col.nombre;
    lxw_row_col_options o{};
    o.hidden = col.masquee ? 1 : 0;
    auto n = static_cast<lxw_col_t>(c);
    worksheet_set_column_opt(feuille, n, n, col.largeur, formats.de(f), &o);
  }
  if (m.droiteAGauche) worksheet_right_to_left(feuille);
  worksheet_freeze_panes(feuille, static_cast<lxw_row_t>(m.lignesFigees), 0);
  worksheet_set_paper(feuille, static_cast<uint8_t>(m.papier));
  worksheet_set_portrait(feuille);
  // The sheet prints one page wide and as many pages tall as needed.
  worksheet_fit_to_pages(feuille, 1, 0);
  auto enTete = static_cast<lxw_row_t>(m.ligneEnTete);
  worksheet_repeat_rows(feuille, enTete, enTete);

  // A merged range first, then its first cell written over it (libxlsxwriter's order).
  for (const FusionClasseur& f : m.fusions) {
    const FormatCellule* format = nullptr;
    // The range takes the format of the cell the model keeps at its first position; with no such
    // cell it is unformatted. The scan does not stop early, so the last matching cell decides.
    for (const CelluleClasseur& c : m.cellules)
      if (c.ligne == f.ligne && c.colonne == f.premiere) format = &c.format;
    worksheet_merge_range(feuille, static_cast<lxw_row_t>(f.ligne), static_cast<lxw_col_t>(f.premiere),
                          static_cast<lxw_row_t>(f.ligne), static_cast<lxw_col_t>(f.derniere), "",
                          format ? formats.de(*format) : nullptr);
  }
  // Cells are written after every merge, so each range's first cell gets its content over the
  // blank that the merge left.
  for (const CelluleClasseur& c : m.cellules) {
    auto ligne = static_cast<lxw_row_t>(c.ligne);
    auto col = static_cast<lxw_col_t>(c.colonne);
    lxw_format* f = formats.de(c.format);
    switch (c.genre) {
      case GenreCellule::texte:
        if (c.texte.empty()) worksheet_write_blank(feuille, ligne, col, f);
        else worksheet_write_string(feuille, ligne, col, c.texte.c_str(), f);
        break;
      case GenreCellule::nombre: worksheet_write_number(feuille, ligne, col, nombre(c.valeur), f); break;
      case GenreCellule::formule:
        // The leading = is added here. The model's value becomes the formula's cached result, so a
        // reader that does not recalculate still shows the engine's figure.
        worksheet_write_formula_num(feuille, ligne, col, ("=" + c.texte).c_str(), f, nombre(c.valeur));
        break;
    }
  }
}

void ecrireClasseur(const std::vector<const ModeleClasseur*>& feuilles, const std::string& chemin) {
  if (feuilles.empty()) throw std::runtime_error("classeur sans feuille");
  lxw_workbook_options options{};
  lxw_workbook* classeur = workbook_new_opt(chemin.c_str(), &options);
  if (!classeur) throw std::runtime_error("création du classeur impossible : " + chemin);
  lxw_doc_properties proprietes{};
  std::string auteur = feuilles.front()->auteur;
  proprietes.author = auteur.data();
  workbook_set_properties(classeur, &proprietes);
  Formats formats(classeur);
  try {
    for (const ModeleClasseur* m : feuilles) ecrireFeuille(classeur, formats, *m);
  } catch (...) {
    workbook_close(classeur);
    throw;
  }
  // Closing is when libxlsxwriter writes the file, so a write failure surfaces here as a
  // runtime_error.
  verifier(workbook_close(classeur), "écriture du classeur");
}

std::string octetsClasseur(const std::vector<const ModeleClasseur*>& feuilles) {
  // A name of its own per call: several workbooks may be written at once (the service's threads).
  static std::atomic<unsigned> compteur{0};
  // The seed is drawn once per process and separates processes that share the temporary folder.
  // The atomic counter separates calls within one process.
  static const unsigned graine = std::random_device{}();
  std::error_code ec;
  std::filesystem::path dossier = std::filesystem::temp_directory_path(ec);
  if (ec) dossier = "/tmp";
  std::filesystem::path chemin =
      dossier / ("ovrelia-classeur-" + std::to_string(graine) + "-" + std::to_string(compteur++) + ".xlsx");
  // The file is removed when the function leaves, whether it returns normally or writing throws.
  // Because this object is declared before the stream, it is destroyed after it, so the file is
  // closed before it is removed.
  struct Nettoyage {
    std::filesystem::path p;
    ~Nettoyage() {
      std::error_code e;
      std::filesystem::remove(p, e);
    }
  } nettoyage{chemin};
  ecrireClasseur(feuilles, chemin.string());
  std::ifstream in(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void ecrireXlsx(const ModeleClasseur& m, const std::string& chemin) { ecrireClasseur({&m}, chemin); }

std::string octetsXlsx(const ModeleClasseur& m) { return octetsClasseur({&m}); }

std::string octetsXlsx(const std::vector<ModeleClasseur>& feuilles) {
  // These are pointers into the caller's vector, which outlives the call.
  std::vector<const ModeleClasseur*> p;
  for (const ModeleClasseur& m : feuilles) p.push_back(&m);
  return octetsClasseur(p);
}

}  // namespace ovrelia

#include "imports/format.hpp"

#include "core/messages.hpp"
#include "imports/lecture_docx.hpp"
#include "imports/lecture_xlsx.hpp"

namespace ovrelia {

namespace {

bool commencePar(std::string_view o, std::string_view debut) { return o.substr(0, debut.size()) == debut; }

}  // namespace

FormatFichier detecterFormat(std::string_view octets) {
  if (commencePar(octets, "%PDF")) return FormatFichier::Pdf;
  if (commencePar(octets, std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return FormatFichier::Xls;
  if (!commencePar(octets, std::string_view("PK\x03\x04", 4))) return FormatFichier::Inconnu;
  // Entry names are plain bytes in the local headers near the start, and in
  // the central directory at the end.
  const std::string_view debut = octets.substr(0, 4000000);
  if (debut.find("xl/workbook.xml") != std::string_view::npos || debut.find("xl/worksheets/") != std::string_view::npos)
    return FormatFichier::Xlsx;
  if (debut.find("word/document.xml") != std::string_view::npos) return FormatFichier::Docx;
  const std::string_view fin = octets.size() > 200000 ? octets.substr(octets.size() - 200000) : octets;
  if (fin.find("xl/workbook.xml") != std::string_view::npos) return FormatFichier::Xlsx;
  if (fin.find("word/document.xml") != std::string_view::npos) return FormatFichier::Docx;
  return FormatFichier::Inconnu;
}

DocumentLu lireDocument(std::string_view octets) {
  const FormatFichier format = detecterFormat(octets);
  switch (format) {
    case FormatFichier::Xlsx: return lireXlsx(octets);
    case FormatFichier::Docx: return lireDocx(octets);
    case FormatFichier::Pdf: return DocumentLu{FormatFichier::Pdf, {}};
    case FormatFichier::Xls:
    case FormatFichier::Inconnu: break;
  }
  // A drawing in AutoCAD's closed format starts with its version, AC1012 to AC1032.
  if (commencePar(octets, "AC10")) throw DonneeInvalide("import.dwg", {});
  throw DonneeInvalide("import.formatNonPrisEnCharge", {{"format", std::string(nomFormat(format))}});
}

}  // namespace ovrelia

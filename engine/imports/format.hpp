// Recognising a bill file's kind from its bytes, and reading it.
#pragma once

#include "imports/document.hpp"

#include <string_view>

namespace ovrelia {

// pdf, xls (compound document), xlsx or docx (ZIP entry names), else inconnu.
FormatFichier detecterFormat(std::string_view octets);

// The read document. A PDF has no sheet; xls and unknown files throw
// DonneeInvalide import.formatNonPrisEnCharge, a damaged container import.fichierIllisible.
DocumentLu lireDocument(std::string_view octets);

}  // namespace ovrelia

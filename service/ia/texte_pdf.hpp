#pragma once
// The selectable text of a PDF, page by page, as lines of cells: what a
// text-only model is given in place of the file.
#include <string>
#include <string_view>

namespace ovrelia::service {

// "=== PAGE n ===" then the page's lines top to bottom, the words of a line
// left to right joined by " | "; pages without text are left out, pages are
// joined by an empty line. Empty for a scanned PDF (or a file poppler cannot open).
std::string textePdf(std::string_view octets);

}  // namespace ovrelia::service

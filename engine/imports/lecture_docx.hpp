// Reading the tables of a DOCX file into the neutral model: one sheet per
// table, nested tables included as sheets of their own.
#pragma once

#include "imports/document.hpp"

#include <string_view>

namespace ovrelia {

DocumentLu lireDocx(std::string_view octets);

}  // namespace ovrelia

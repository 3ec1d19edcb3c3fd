// Reading an XLSX workbook into the neutral model: every worksheet in
// workbook order, at most 20000 rows by 60 columns, whatever its declared
// dimension says.
#pragma once

#include "imports/document.hpp"

#include <string_view>

namespace ovrelia {

DocumentLu lireXlsx(std::string_view octets);

// A formula shared from `origine` (0-based row, column), written for the cell
// at (ligne, colonne): its relative references moved by the distance.
std::string formuleDeplacee(std::string_view formule, int deltaLignes, int deltaColonnes);

}  // namespace ovrelia

// Writes a workbook model (documents/classeur_dqe.hpp) as an .xlsx file with
// libxlsxwriter: formats, merged ranges, frozen panes, page set-up and
// formulas with their cached results. Texts are always written as text, so a
// designation such as "=1+1" stays what the user typed.
#pragma once

#include "documents/classeur_dqe.hpp"

#include <string>
#include <vector>

namespace ovrelia {

// Writes the file at `chemin`. Raises std::runtime_error when it cannot be written.
void ecrireXlsx(const ModeleClasseur& modele, const std::string& chemin);
// The file's bytes, written through a temporary file that is removed afterwards.
std::string octetsXlsx(const ModeleClasseur& modele);
// A workbook of several sheets, in order (the first sheet's author names the file's).
std::string octetsXlsx(const std::vector<ModeleClasseur>& feuilles);

}  // namespace ovrelia

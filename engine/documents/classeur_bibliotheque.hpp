// The workbook of a price library: its resources with their prices, and the
// ouvrages with their dry cost at this library's prices alone. Written by
// documents/ecriture_xlsx.hpp like the DQE.
#pragma once

#include "documents/classeur_dqe.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct ClasseurBibliotheque {
  std::string nomFichier;                // "ovrelia-mercuriale-ci-abidjan-xof.xlsx"
  std::vector<ModeleClasseur> feuilles;  // the resources, then the ouvrages when there are any
};

// Raises CalcError "bibliotheque.inconnue" for an unknown library.
ClasseurBibliotheque classeurBibliotheque(const Valeur& ressources, std::string_view bibliotheque);

// "ovrelia-", the name in lower case with every run of other characters than
// a-z and 0-9 made one "-" (trimmed; "prix" when nothing is left), "-", the
// currency in lower case, ".xlsx". An empty name reads "bibliotheque".
std::string nomFichierBibliotheque(std::string_view nom, std::string_view devise);

}  // namespace ovrelia

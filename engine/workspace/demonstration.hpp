// The demonstration project: a two-storey building "du catalogue de
// ressources jusqu'au DQE", generated in one step into the workspace.
#pragma once

#include "core/valeur.hpp"
#include "takeoff/metre.hpp"

#include <string>
#include <string_view>

namespace ovrelia {

struct EntreesDemonstration {
  Valeur registre;    // {affaires, ordre}
  Valeur ressources;  // the company resources record
  Valeur metres;      // affaire id -> take-off
  Valeur projets;     // affaire id -> pricing record
  Valeur parametres;  // company settings (VAT of the affaire's country)
};

struct Demonstration {
  Valeur registre;
  Valeur ressources;
  Valeur metres;
  Valeur projets;
  std::string affaire;
  int ressourcesCreees = 0;
  int ouvragesCreees = 0;
  int postes = 0;
};

// `horodatage` is the ISO-8601 time of the generation (its date gives the
// deadline, 21 days later); `nom` the affaire's name ("demo.nom").
Demonstration genererDemonstration(const EntreesDemonstration& entrees, const GenerateurId& nouvelId,
                                   std::string_view horodatage, std::string_view nom);

inline constexpr const char* kNomDemonstration = "Démonstration — Bâtiment R+1 à Yamoussoukro";

}  // namespace ovrelia

// The starter catalogue a library created from the publisher start is seeded
// with: 45 resources with reference prices in XOF and 13 ouvrages.
#pragma once

#include "core/valeur.hpp"
#include "pricing/ressources.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct RessourceModele {
  const char* cle;  // links the ouvrage lines; not stored
  const char* designation;
  const char* nature;
  const char* famille;
  const char* unite;
  const char* prix;
};

struct LigneModele {
  const char* cle;
  const char* quantite;
  const char* perte;  // empty: no loss
};

struct OuvrageModele {
  const char* cle;
  const char* designation;
  const char* unite;
  std::vector<LigneModele> lignes;
};

const std::vector<RessourceModele>& ressourcesDeDepart();
const std::vector<OuvrageModele>& ouvragesDeDepart();

// Creates the ouvrage (creerOuvrage, then ajouterLigne + modifierLigne per
// line); `ressources` maps each line key to a resource id.
Creee creerOuvrageCompose(const Valeur& etat, const GenerateurId& nouvelId, const OuvrageModele& modele,
                          const std::map<std::string, std::string, std::less<>>& ressources);

struct AjoutCatalogue {
  Valeur etat;
  int ressources = 0;
  int ouvrages = 0;
  int prix = 0;
};
AjoutCatalogue catalogueDeDepart(const Valeur& etat, std::string_view bibliotheque, const GenerateurId& nouvelId,
                                 std::string_view horodatage);

}  // namespace ovrelia

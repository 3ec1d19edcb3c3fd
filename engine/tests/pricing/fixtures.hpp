// Small builders shared by the pricing tests: sequential ids, a company
// record with one library, and a take-off written as a list of nodes.
#pragma once

#include "core/valeur.hpp"
#include "pricing/chiffrage.hpp"
#include "pricing/ressources.hpp"
#include "takeoff/metre.hpp"
#include "workspace/espace.hpp"
#include "workspace/parametres.hpp"

#include <memory>
#include <string>

namespace ovrelia::test {

inline GenerateurId idsSequentiels(std::string prefixe = "id") {
  auto n = std::make_shared<int>(0);
  return [prefixe, n] { return prefixe + "-" + std::to_string(++*n); };
}

inline constexpr const char* kMaintenant = "2026-06-01T10:00:00.000Z";

// The resources record with one library "bib" (the default and active one).
inline Valeur etatAvecBibliotheque(const char* devise = "XOF") {
  Valeur etat = ressourcesParDefaut();
  auto ids = [] { return std::string("bib"); };
  Creee c = creerBibliotheque(etat, ids, Valeur::objet({{"nom", Valeur("Principale")}, {"devise", Valeur(devise)}}));
  return c.etat.avec("bibliothequeActive", Valeur("bib"));
}

// A resource with its price in "bib"; returns its id.
inline std::string ressource(Valeur& etat, const std::string& id, const char* nature, const char* unite,
                             const char* prix) {
  Creee c = ajouterRessource(
      etat, [id] { return id; },
      Valeur::objet({{"designation", Valeur(id)}, {"nature", Valeur(nature)}, {"unite", Valeur(unite)}}));
  etat = c.etat;
  if (*prix) etat = fixerPrix(etat, "bib", id, prix, kMaintenant);
  return id;
}

inline Valeur lot(Valeur metre, const std::string& id, const std::string& parent, Valeur champs = Valeur::objet()) {
  return inserer(metre, nouveauLot(id, parent, champs), enfantsDe(metre, parent).size());
}

inline Valeur poste(Valeur metre, const std::string& id, const std::string& parent, const char* unite,
                    const char* quantite = "") {
  return inserer(
      metre,
      nouveauPoste(
          id, parent,
          Valeur::objet({{"code", Valeur(id)}, {"unite", Valeur(unite)}, {"quantiteSaisie", Valeur(quantite)}})),
      enfantsDe(metre, parent).size());
}

inline Valeur ligne(Valeur metre, const std::string& id, const std::string& posteId, Valeur champs) {
  return inserer(metre, nouvelleLigne(id, posteId, champs), enfantsDe(metre, posteId).size());
}

inline EntreesChiffrage entrees(const Valeur& metre, const Valeur& prix, const Valeur& ressources,
                                Valeur parametres = parametresParDefaut()) {
  return {"aff", metre, prix, ressources, std::move(parametres), Valeur()};
}

}  // namespace ovrelia::test

// The company resources record (`etat` of the resources store): the catalogue
// of resources, the price libraries with their dated prices, the library of
// each affaire and the prices an affaire overrides for itself.
//
// Every operation takes the record and returns a new one sharing what did not
// change, or the very same record when there is nothing to do (unknown id,
// forbidden deletion, read-only library, out-of-range percentage).
#pragma once

#include "core/decimal.hpp"
#include "core/valeur.hpp"
#include "takeoff/metre.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// The four natures in their fixed order, and their code prefixes (MAT, MO, MTL, ST).
const std::vector<std::string>& naturesRessource();
std::string prefixeNature(std::string_view nature);
// The fixed list of families, in order.
const std::vector<std::string>& famillesRessource();

struct Creee {
  std::string id;
  Valeur etat;
};

std::string codeRessourceSuivant(const Valeur& etat, std::string_view nature);
Creee ajouterRessource(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& champs = Valeur::objet(),
                       std::optional<std::string_view> apres = std::nullopt);
Valeur modifierRessource(const Valeur& etat, std::string_view id, const Valeur& champs);
std::vector<std::string> ouvragesUtilisant(const Valeur& etat, std::string_view ressourceId);
Valeur supprimerRessource(const Valeur& etat, std::string_view id);

// Both leave a followed publisher library unchanged (read-only: see estModifiable).
Valeur fixerPrix(const Valeur& etat, std::string_view bibliotheque, std::string_view ressource, std::string_view valeur,
                 std::string_view horodatage, std::string_view source = "saisie");
// The revision percent when it can be applied: a plain decimal, not zero, above -100.
std::optional<Decimal> pourcentRevision(std::string_view pourcent);
// The revised price of an entry, rounded to 0 decimals for XOF and XAF, 2
// otherwise; none when the price cannot be read or would not stay above zero.
std::optional<Decimal> prixRevise(const Valeur& entree, const Decimal& pourcent, std::string_view devise);
Valeur reviserPrix(const Valeur& etat, std::string_view bibliotheque, const std::vector<std::string>& ressources,
                   std::string_view pourcent, std::string_view horodatage);

Creee creerBibliotheque(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& champs = Valeur::objet());
std::optional<Creee> dupliquerBibliotheque(const Valeur& etat, std::string_view id, const GenerateurId& nouvelId,
                                           std::string_view nouveauNom);
Valeur modifierBibliotheque(const Valeur& etat, std::string_view id, const Valeur& champs);
std::optional<std::string> bibliothequeParDefaut(const Valeur& etat);
Valeur definirParDefaut(const Valeur& etat, std::string_view id, const std::vector<std::string>& affaires);
// The affaire's library id (explicit, or the default one when it has no entry); none for null or a deleted one.
std::optional<std::string> bibliothequeDuProjet(const Valeur& etat, std::string_view affaire);
std::vector<std::string> projetsUtilisant(const Valeur& etat, std::string_view id,
                                          const std::vector<std::string>& affaires);
// "derniere", "utilisee" or none.
std::optional<std::string> raisonSuppression(const Valeur& etat, std::string_view id,
                                             const std::vector<std::string>& affaires);
Valeur supprimerBibliotheque(const Valeur& etat, std::string_view id, const std::vector<std::string>& affaires);
Valeur attribuerBibliotheque(const Valeur& etat, std::string_view affaire,
                             std::optional<std::string_view> bibliotheque);
Valeur fixerSurcharge(const Valeur& etat, std::string_view affaire, std::string_view ressource,
                      std::string_view valeur);

struct PrixTrouve {
  std::string valeur;
  std::string source;  // "surcharge" or "bibliotheque"
};
std::optional<PrixTrouve> prixRessource(const Valeur& etat, std::string_view affaire, std::string_view ressource);
// {type:"projet", valeur} or {type:"bibliotheque", valeur, bibliotheque, majLe, source}; null when none.
Valeur originePrix(const Valeur& etat, std::string_view affaire, std::string_view ressource);
// {valeur, bibliotheque, majLe, source} of the newest price in another library of that currency; null when none.
Valeur dernierPrixAilleurs(const Valeur& etat, std::string_view ressource, std::string_view devise,
                           std::string_view bibliothequeAIgnorer);
// `cible` "projet" or "bibliotheque"; items {ressourceId, valeur, source}.
Valeur appliquerPropositions(const Valeur& etat, std::string_view affaire, std::string_view cible, const Valeur& items,
                             std::string_view horodatage);
// `item`: {designation, nature, unite, reference?: {devise, mediane}}.
Creee ressourceDepuisReference(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& item,
                               std::string_view bibliotheque, std::string_view horodatage);

struct Couverture {
  int renseignes = 0;
  int total = 0;
  std::optional<std::string> plusAncien;
  std::optional<std::string> plusRecent;
};
Couverture couverture(const Valeur& etat, const Valeur& bibliotheque);

// The currency of a library created without one, and of a stored one that has none.
inline constexpr const char* kDeviseBibliothequeParDefaut = "XOF";

// The libraries offered when an affaire is created, in library order with their
// coverage; the preset is the first one when it holds a price.
struct BibliothequeProposee {
  std::string id;
  std::string nom;
  std::string devise;
  std::string type;
  Couverture couverture;
};
struct Propositions {
  std::vector<BibliothequeProposee> choix;
  std::optional<std::string> preselection;
};
Propositions bibliothequesProposees(const Valeur& etat);
std::string typeBibliotheque(const Valeur& bibliotheque);
bool estModifiable(const Valeur& bibliotheque);

}  // namespace ovrelia

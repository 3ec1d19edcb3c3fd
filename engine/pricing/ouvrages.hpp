// Ouvrages of the company record: composite works whose composition lines
// give, for one unit of work, the quantity of each resource and its loss;
// labour and plant quantities may come from a crew and a daily output.
#pragma once

#include "core/decimal.hpp"
#include "core/valeur.hpp"
#include "pricing/ressources.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

Creee creerOuvrage(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& champs = Valeur::objet());
Valeur modifierOuvrage(const Valeur& etat, std::string_view id, const Valeur& champs);
std::optional<Creee> dupliquerOuvrage(const Valeur& etat, std::string_view id, const GenerateurId& nouvelId,
                                      std::string_view suffixe);
Valeur supprimerOuvrage(const Valeur& etat, std::string_view id);
std::optional<Creee> ajouterLigne(const Valeur& etat, std::string_view ouvrage, const GenerateurId& nouvelId,
                                  std::optional<std::string_view> apres = std::nullopt);
Valeur modifierLigne(const Valeur& etat, std::string_view ouvrage, std::string_view ligne, const Valeur& champs);
Valeur supprimerLigne(const Valeur& etat, std::string_view ouvrage, std::string_view ligne);

// Quantity per unit of work of each crew member, or the reason it cannot be computed.
struct QuantiteMembre {
  std::string membreId;
  std::string ressourceId;          // empty when none is chosen
  std::optional<Decimal> quantite;  // nombre x time factor / rendement
  std::string message;              // "Unité de temps attendue (h ou j) : …", "Nombre invalide : …"
};
// `rendementParDefaut` stands in for an empty output (the editor computes with 1).
std::vector<QuantiteMembre> quantitesEquipe(const Valeur& etat, const Valeur& ouvrage, std::string_view heuresParJour,
                                            std::optional<std::string_view> rendementParDefaut = std::nullopt);

Valeur modifierEquipe(const Valeur& etat, std::string_view ouvrage, const Valeur& champs,
                      std::string_view heuresParJour, const GenerateurId& nouvelId);
Valeur recalculerEquipe(const Valeur& etat, std::string_view ouvrage, std::string_view heuresParJour,
                        const GenerateurId& nouvelId);
// Every ouvrage with a non-empty crew, recomputed (when the length of a working day changes).
Valeur recalculerToutesLesEquipes(const Valeur& etat, std::string_view heuresParJour, const GenerateurId& nouvelId);

// AI-proposed lines {ressourceId, nouvelle: {designation, nature, unite} | null, quantite, perte};
// `mode` "ajouter" or "remplacer".
Valeur integrerComposition(const Valeur& etat, std::string_view ouvrage, const Valeur& lignes,
                           const GenerateurId& nouvelId, std::string_view mode);

}  // namespace ovrelia

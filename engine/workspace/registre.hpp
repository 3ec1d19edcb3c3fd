// The affaire registry: one small record per affaire (name, client, country,
// currency, deadline, status, last change) and the order of creation.
#pragma once

#include "core/valeur.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// The seven statuses, in display order.
const std::vector<std::string>& statutsAffaire();
// The list group of a status: etude, attente, obtenues, closes.
std::string groupeDuStatut(std::string_view statut);

Valeur registreVide();  // {affaires: {}, ordre: []}
Valeur fusionRegistre(const Valeur& stocke, const Valeur& defauts);

// Pure operations on the registry state; "maintenant" is an ISO-8601 timestamp.
struct Creation {
  std::string id;
  Valeur registre;
};
Creation creerAffaire(const Valeur& registre, const Valeur& champs, std::string_view id, std::string_view maintenant);
Valeur modifierAffaire(const Valeur& registre, std::string_view id, const Valeur& champs, std::string_view maintenant);
Valeur changerStatut(const Valeur& registre, std::string_view id, std::string_view statut, std::string_view maintenant);
Valeur toucherAffaire(const Valeur& registre, std::string_view id, std::string_view maintenant);
Valeur retirerAffaire(const Valeur& registre, std::string_view id);

// Queries.
const Valeur* affaireDe(const Valeur& registre, std::string_view id);
bool estModifiable(const Valeur& registre, std::string_view id);
std::optional<std::string> statutDepuis(const Valeur& registre, std::string_view id);
// Records of the listed ids, most recently changed first (ties keep creation order).
std::vector<const Valeur*> affairesTriees(const Valeur& registre);

// "depassee", "proche" or none; `aujourdhui` is the current UTC date (YYYY-MM-DD).
std::optional<std::string> alerteEcheance(const Valeur& affaire, std::string_view aujourdhui);
// Whole days from `de` to `a` (calendar dates); none when either is unreadable.
std::optional<long long> joursEntre(std::string_view de, std::string_view a);

// First rule of the record that the fields break, as a field name, or none.
std::optional<std::string> champInvalide(const Valeur& champs);

}  // namespace ovrelia

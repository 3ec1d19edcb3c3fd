/*
 * Matches a company's resources to base catalogue items. Resources are read from the company
 * document, base items are ranked by similarity to a text and unit through proximites, and each
 * candidate gets a proposed unit factor. The AI step always answers none here, so proposals come
 * from similarity alone.
 */
#include "catalogue/propositions.hpp"

#include <algorithm>

#include "core/valeur.hpp"
#include "pricing/similarite.hpp"
#include "takeoff/unites.hpp"

namespace ovrelia::service::catalogue {

std::optional<std::string> facteurPropose(const std::string& uniteRessource, const std::string& uniteReference) {
  UniteNormalisee a = normaliserUnite(uniteRessource);
  UniteNormalisee b = normaliserUnite(uniteReference);
  // An unrecognised unit on either side gives no factor rather than a guess.
  if (a.code.empty() || b.code.empty()) return std::nullopt;
  // Units are compared after normalisation, so two spellings that normalise to one code get "1".
  if (a.code == b.code) return "1";
  // Weights: the only conversions that hold whatever the product.
  if (a.code == "t" && b.code == "kg") return "1000";
  if (a.code == "kg" && b.code == "t") return "0.001";
  return std::nullopt;
}

std::vector<Candidat> candidats(const std::vector<Article>& base, const std::string& texte, const std::string& unite,
                                std::size_t nombre) {
  std::vector<ovrelia::Candidat> liste;
  liste.reserve(base.size());
  // Designation and code are joined so the text can match either, and the article id is carried so
  // scores can be mapped back.
  for (const Article& a : base) liste.push_back({a.id, a.designation + " " + a.code, a.unite});
  std::vector<Candidat> out;
  for (const Score& s : proximites(texte, unite, liste, nombre)) {
    // Scores of zero or less are dropped, so a text with nothing in common gives an empty list.
    if (s.score <= 0) continue;
    auto it = std::find_if(base.begin(), base.end(), [&](const Article& a) { return a.id == s.id; });
    // A score whose id is not in the base is skipped.
    if (it == base.end()) continue;
    // The factor goes from the searched unit to the article's unit; a resource in t against an
    // item in kg gets "1000".
    out.push_back({*it, s.score, facteurPropose(unite, it->unite)});
  }
  return out;
}

std::optional<std::vector<Proposition>> choisirRattachementsIa(const std::vector<RessourceEntreprise>&,
                                                               const std::vector<std::vector<Candidat>>&) {
  // No AI provider is configured in this service.
  return std::nullopt;
}

std::vector<RessourceEntreprise> ressourcesDuDocument(const std::string& contenu) {
  std::vector<RessourceEntreprise> out;
  Valeur etat;
  try {
    etat = Valeur::depuisJson(contenu);
  } catch (const std::exception&) {
    return out;
  }
  // Walks ordreRessources so the output follows that order; non-text ids and ids without a record
  // in ressources are skipped.
  for (const Valeur& id : etat["ordreRessources"].elements()) {
    if (!id.estTexte()) continue;
    const Valeur* r = etat["ressources"].trouver(id.texte());
    if (!r) continue;
    std::string nature(texteDe(*r, "nature"));
    out.push_back({std::string(id.texte()), std::string(texteDe(*r, "designation")),
                   nature.empty() ? "materiau" : nature, std::string(texteDe(*r, "unite"))});
  }
  return out;
}

}  // namespace ovrelia::service::catalogue

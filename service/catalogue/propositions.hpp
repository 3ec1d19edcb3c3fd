#pragma once
// Matching a company's resources to the base catalogue: candidates ranked by
// designation similarity and units, and the proposals for every resource not
// yet attached.
#include <optional>
#include <string>
#include <vector>

#include "catalogue/depot_catalogue.hpp"

namespace ovrelia::service::catalogue {

struct RessourceEntreprise {
  std::string id, designation, nature, unite;
};

struct Candidat {
  Article article;
  double score = 0;                    // 0 to 1
  std::optional<std::string> facteur;  // how many reference units make one unit of the resource
};

// The best candidates for a text and unit, best first, scoring above zero.
std::vector<Candidat> candidats(const std::vector<Article>& base, const std::string& texte, const std::string& unite,
                                std::size_t nombre);

// The proposed factor: "1" for the same unit, a known conversion, or none.
std::optional<std::string> facteurPropose(const std::string& uniteRessource, const std::string& uniteReference);

struct Proposition {
  std::string ressourceId;
  std::string source;  // "similarite" or "ia"
  Candidat candidat;
  std::string justification;
};

// Where an AI provider chooses among each resource's candidates (`choisirRattachements`):
// none when no provider answers, and the proposals then come from similarity alone.
std::optional<std::vector<Proposition>> choisirRattachementsIa(
    const std::vector<RessourceEntreprise>& ressources,
    const std::vector<std::vector<Candidat>>& candidatsParRessource);

// The resources of an organisation's company document (JSON text), in catalogue order.
std::vector<RessourceEntreprise> ressourcesDuDocument(const std::string& contenu);

}  // namespace ovrelia::service::catalogue

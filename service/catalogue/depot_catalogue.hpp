#pragma once
// The queries of the base catalogue: its items, each organisation's
// attachments, and the published reference prices. Values are always bound.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/connexion.hpp"

namespace ovrelia::service::catalogue {

struct Agregat;

struct Article {
  std::string id, code, designation, nature, unite, source;
};

// Adds the items missing from the base (seeded from the starter catalogue); idempotent.
void semer(Connexion& c);
std::vector<Article> articles(Connexion& c, const std::optional<std::string>& nature = std::nullopt);
std::optional<Article> article(Connexion& c, const std::string& id);

struct Rattachement {
  std::string ressourceId, ressourceRefId, facteurUnite;
};

std::vector<Rattachement> rattachements(Connexion& c, const std::string& organisationId);
void rattacher(Connexion& c, const std::string& organisationId, const Rattachement& r, std::int64_t le);
void detacher(Connexion& c, const std::string& organisationId, const std::string& ressourceId);

// The organisations that accept sharing and hold attachments.
std::vector<std::string> organisationsPartageant(Connexion& c);
// The organisation's company resources document (JSON text), if it has one.
std::optional<std::string> documentRessources(Connexion& c, const std::string& organisationId);

struct Reference {
  std::string devise, mediane, p25, p75, confiance;
  std::int64_t nbOrganisations = 0;
};
// The published references of an item, every currency.
std::vector<Reference> references(Connexion& c, const std::string& ressourceRefId);
void viderReferences(Connexion& c);
void ecrireReference(Connexion& c, const std::string& ressourceRefId, const std::string& devise, const Agregat& a);
std::optional<std::int64_t> dernierCalcul(Connexion& c);
void noterCalcul(Connexion& c, std::int64_t le);

}  // namespace ovrelia::service::catalogue

#pragma once
// The import jobs in the base: whichever process runs a job, any process
// answers its polls. A running job carries its process and a heartbeat; one
// whose heartbeat stopped is reported failed.
#include <cstdint>
#include <optional>
#include <string>

#include "store/connexion.hpp"

namespace ovrelia::service::depot {

struct Import {
  std::string id, organisationId, genre, etat;  // etat: en_cours, terminee, erreur
  std::int64_t fait = 0, total = 0;
  std::optional<std::string> resultat;  // JSON object text with the job's result fields
  std::optional<std::string> erreurCode, erreurMessage;
  std::int64_t battement = 0, echeance = 0;
};

void creerImport(Connexion& c, const std::string& id, const std::string& organisationId, const std::string& genre,
                 const std::string& nomFichier, const std::string& processus, std::int64_t maintenant,
                 std::int64_t echeance);
// Running jobs of the organisation whose heartbeat is not older than `vivantDepuis`.
std::int64_t importsEnCours(Connexion& c, const std::string& organisationId, std::int64_t vivantDepuis);
// Only the organisation's own jobs; finished ones older than `conserveDepuis` are gone.
std::optional<Import> import(Connexion& c, const std::string& organisationId, const std::string& id,
                             std::int64_t conserveDepuis);
void avancerImport(Connexion& c, const std::string& id, std::int64_t fait, std::int64_t total, std::int64_t maintenant);
void terminerImport(Connexion& c, const std::string& id, const std::string& resultat, std::int64_t maintenant);
void echouerImport(Connexion& c, const std::string& id, const std::string& code, const std::string& message,
                   std::int64_t maintenant);
// The heartbeat of every running job of `processus`.
void battreImports(Connexion& c, const std::string& processus, std::int64_t maintenant);
// Running jobs past their deadline, or whose heartbeat is older than `vivantDepuis`, become failures.
void abandonnerImports(Connexion& c, std::int64_t maintenant, std::int64_t vivantDepuis);
void oublierImports(Connexion& c, std::int64_t finisAvant);

}  // namespace ovrelia::service::depot

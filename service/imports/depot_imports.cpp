/*
 * Stores the import jobs in the imports table: creation, progress, ending and cleanup. A job
 * starts as en_cours and moves once to terminee or erreur. Every update is guarded by etat =
 * 'en_cours', so the first ending wins and later calls change nothing. The heartbeat (battement)
 * and deadline (echeance) let abandonnerImports close jobs whose process stopped or ran too long.
 */
#include "imports/depot_imports.hpp"

namespace ovrelia::service::depot {

void creerImport(Connexion& c, const std::string& id, const std::string& organisationId, const std::string& genre,
                 const std::string& nomFichier, const std::string& processus, std::int64_t maintenant,
                 std::int64_t echeance) {
  // $6 fills both battement and cree_le, so a new job counts as alive at once; fait and total
  // start at zero.
  c.executer(
      "INSERT INTO imports (id, organisation_id, genre, nom_fichier, etat, fait, total, processus, battement, "
      "cree_le, echeance) VALUES ($1, $2, $3, $4, 'en_cours', 0, 0, $5, $6, $6, $7)",
      {id, organisationId, genre, nomFichier, processus, maintenant, echeance});
}

std::int64_t importsEnCours(Connexion& c, const std::string& organisationId, std::int64_t vivantDepuis) {
  auto r =
      c.executer("SELECT COUNT(*) FROM imports WHERE organisation_id = $1 AND etat = 'en_cours' AND battement >= $2",
                 {organisationId, vivantDepuis});
  // COUNT always returns one row, so at(0) does not throw here.
  return r.lignes.at(0).entier(0);
}

std::optional<Import> import(Connexion& c, const std::string& organisationId, const std::string& id,
                             std::int64_t conserveDepuis) {
  // Scoped by organisation, so another organisation's id is not found; finished jobs older than
  // conserveDepuis are hidden as if deleted.
  auto r = c.executer(
      "SELECT id, organisation_id, genre, etat, fait, total, resultat, erreur_code, erreur_message, battement, "
      "echeance FROM imports "
      "WHERE id = $1 AND organisation_id = $2 AND (fini_le IS NULL OR fini_le >= $3)",
      {id, organisationId, conserveDepuis});
  if (r.lignes.empty()) return std::nullopt;
  const Ligne& l = r.lignes[0];
  // Result and error columns are taken as raw fields, as they stay unset until the job ends.
  Import i{l.texte(0),  l.texte(1),  l.texte(2),  l.texte(3),  l.entier(4), l.entier(5),
           l.champs[6], l.champs[7], l.champs[8], l.entier(9), l.entier(10)};
  return i;
}

void avancerImport(Connexion& c, const std::string& id, std::int64_t fait, std::int64_t total,
                   std::int64_t maintenant) {
  // Progress also refreshes the heartbeat; a finished job is not touched.
  c.executer("UPDATE imports SET fait = $2, total = $3, battement = $4 WHERE id = $1 AND etat = 'en_cours'",
             {id, fait, total, maintenant});
}

void terminerImport(Connexion& c, const std::string& id, const std::string& resultat, std::int64_t maintenant) {
  c.executer("UPDATE imports SET etat = 'terminee', resultat = $2, fini_le = $3 WHERE id = $1 AND etat = 'en_cours'",
             {id, resultat, maintenant});
}

void echouerImport(Connexion& c, const std::string& id, const std::string& code, const std::string& message,
                   std::int64_t maintenant) {
  c.executer(
      "UPDATE imports SET etat = 'erreur', erreur_code = $2, erreur_message = $3, fini_le = $4 "
      "WHERE id = $1 AND etat = 'en_cours'",
      {id, code, message, maintenant});
}

// Refreshes the heartbeat of every running job owned by one process in one statement.
void battreImports(Connexion& c, const std::string& processus, std::int64_t maintenant) {
  c.executer("UPDATE imports SET battement = $2 WHERE processus = $1 AND etat = 'en_cours'", {processus, maintenant});
}

// A running job past its deadline, or whose heartbeat is older than vivantDepuis, ends as erreur
// interne; the message says which, the deadline case taking precedence.
void abandonnerImports(Connexion& c, std::int64_t maintenant, std::int64_t vivantDepuis) {
  c.executer(
      "UPDATE imports SET etat = 'erreur', erreur_code = 'interne', fini_le = $1, erreur_message = CASE WHEN "
      "echeance < $1 THEN 'analyse trop longue : abandonn\xC3\xA9"
      "e' ELSE 'analyse interrompue : le service qui la "
      "menait s''est arr\xC3\xAAt\xC3\xA9' END WHERE etat = 'en_cours' AND (echeance < $1 OR battement < $2)",
      {maintenant, vivantDepuis});
}

// Only finished jobs are deleted; running ones are never removed here.
void oublierImports(Connexion& c, std::int64_t finisAvant) {
  c.executer("DELETE FROM imports WHERE fini_le IS NOT NULL AND fini_le < $1", {finisAvant});
}

}  // namespace ovrelia::service::depot

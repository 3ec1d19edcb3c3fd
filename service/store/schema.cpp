/*
 * Holds the schema as an ordered list of steps, each an ordered list of SQL statements, and brings
 * a base up to the last step. appliquerMigrations opens a transaction, takes the back end's
 * migration lock, and reads the current version from schema_version. It then runs every step past
 * that version and records each step's number as it finishes it. All pending steps and their
 * version rows are committed together by the single valider at the end. Instants and booleans are
 * stored as integers, so both back ends read the same columns.
 */
#include "store/schema.hpp"

#include <vector>

namespace ovrelia::service {
namespace {

// Each step is applied once, in order; a step already shipped is never edited:
// changes go into a new step. Types are those both back ends read alike
// (instants are milliseconds since 1970 in BIGINT, booleans 0/1).
const std::vector<std::vector<const char*>> etapes = {
    {
        R"(CREATE TABLE utilisateurs (
             id TEXT PRIMARY KEY,
             nom TEXT NOT NULL,
             email TEXT NOT NULL UNIQUE,
             mot_de_passe TEXT NOT NULL,
             cree_le BIGINT NOT NULL))",
        R"(CREATE TABLE organisations (
             id TEXT PRIMARY KEY,
             nom TEXT NOT NULL,
             pays TEXT NOT NULL,
             devise TEXT NOT NULL,
             partage INTEGER NOT NULL DEFAULT 0,
             partage_accorde_le BIGINT,
             seq BIGINT NOT NULL DEFAULT 0,
             cree_le BIGINT NOT NULL))",
        R"(CREATE TABLE membres (
             organisation_id TEXT NOT NULL REFERENCES organisations(id),
             utilisateur_id TEXT NOT NULL REFERENCES utilisateurs(id),
             role TEXT NOT NULL,
             depuis_le BIGINT NOT NULL,
             PRIMARY KEY (organisation_id, utilisateur_id)))",
        "CREATE INDEX membres_utilisateur ON membres (utilisateur_id)",
        R"(CREATE TABLE sessions (
             jeton_hash TEXT PRIMARY KEY,
             utilisateur_id TEXT NOT NULL REFERENCES utilisateurs(id),
             organisation_id TEXT,
             expire_le BIGINT NOT NULL,
             cree_le BIGINT NOT NULL))",
        "CREATE INDEX sessions_utilisateur ON sessions (utilisateur_id)",
        R"(CREATE TABLE invitations (
             id TEXT PRIMARY KEY,
             organisation_id TEXT NOT NULL REFERENCES organisations(id),
             email TEXT NOT NULL,
             role TEXT NOT NULL,
             jeton_hash TEXT NOT NULL UNIQUE,
             expire_le BIGINT NOT NULL,
             accepte_le BIGINT,
             cree_par TEXT NOT NULL,
             cree_le BIGINT NOT NULL))",
        "CREATE INDEX invitations_organisation ON invitations (organisation_id)",
        "CREATE TABLE tentatives (email TEXT NOT NULL, le BIGINT NOT NULL)",
        "CREATE INDEX tentatives_email ON tentatives (email, le)",
        R"(CREATE TABLE documents (
             organisation_id TEXT NOT NULL REFERENCES organisations(id),
             type TEXT NOT NULL,
             cle TEXT NOT NULL,
             version BIGINT NOT NULL,
             contenu TEXT,
             seq BIGINT NOT NULL,
             modifie_le BIGINT NOT NULL,
             modifie_par TEXT NOT NULL,
             PRIMARY KEY (organisation_id, type, cle)))",
        "CREATE INDEX documents_seq ON documents (organisation_id, seq)",
    },
    {
        // Attempts counted per key and updated in place, instead of one row per failure.
        "DROP TABLE tentatives",
        R"(CREATE TABLE tentatives_cles (
             cle TEXT PRIMARY KEY,
             nombre BIGINT NOT NULL,
             dernier BIGINT NOT NULL))",
        "CREATE INDEX tentatives_cles_dernier ON tentatives_cles (dernier)",
        // What each organisation stores, kept up to date by the writes, for its quotas.
        "ALTER TABLE organisations ADD COLUMN documents_nombre BIGINT NOT NULL DEFAULT 0",
        "ALTER TABLE organisations ADD COLUMN documents_octets BIGINT NOT NULL DEFAULT 0",
        R"(UPDATE organisations SET
             documents_nombre = (SELECT COUNT(*) FROM documents d
                                 WHERE d.organisation_id = organisations.id AND d.contenu IS NOT NULL),
             documents_octets = (SELECT COALESCE(SUM(LENGTH(d.contenu)), 0) FROM documents d
                                 WHERE d.organisation_id = organisations.id AND d.contenu IS NOT NULL))",
    },
    {
        // The base catalogue, each organisation's attachments to it, and the published aggregates.
        R"(CREATE TABLE catalogue_base (
             id TEXT PRIMARY KEY,
             code TEXT NOT NULL,
             designation TEXT NOT NULL,
             nature TEXT NOT NULL,
             unite TEXT NOT NULL,
             source TEXT NOT NULL))",
        R"(CREATE TABLE rattachements (
             organisation_id TEXT NOT NULL REFERENCES organisations(id),
             ressource_id TEXT NOT NULL,
             ressource_ref_id TEXT NOT NULL REFERENCES catalogue_base(id),
             facteur_unite TEXT NOT NULL,
             le BIGINT NOT NULL,
             PRIMARY KEY (organisation_id, ressource_id)))",
        "CREATE INDEX rattachements_reference ON rattachements (ressource_ref_id)",
        R"(CREATE TABLE prix_reference (
             ressource_ref_id TEXT NOT NULL,
             devise TEXT NOT NULL,
             mediane TEXT NOT NULL,
             p25 TEXT NOT NULL,
             p75 TEXT NOT NULL,
             nb_organisations BIGINT NOT NULL,
             confiance TEXT NOT NULL,
             PRIMARY KEY (ressource_ref_id, devise)))",
        "CREATE TABLE catalogue_calculs (nom TEXT PRIMARY KEY, le BIGINT NOT NULL)",
    },
    {
        // Import jobs: any process answers the polls of a job another one runs.
        R"(CREATE TABLE imports (
             id TEXT PRIMARY KEY,
             organisation_id TEXT NOT NULL REFERENCES organisations(id),
             genre TEXT NOT NULL,
             nom_fichier TEXT NOT NULL,
             etat TEXT NOT NULL,
             fait BIGINT NOT NULL,
             total BIGINT NOT NULL,
             resultat TEXT,
             erreur_code TEXT,
             erreur_message TEXT,
             processus TEXT NOT NULL,
             battement BIGINT NOT NULL,
             cree_le BIGINT NOT NULL,
             echeance BIGINT NOT NULL,
             fini_le BIGINT))",
        "CREATE INDEX imports_organisation ON imports (organisation_id, etat)",
        "CREATE INDEX imports_etat ON imports (etat, battement)",
    },
};

// Creates the version table on first use, then reads the highest recorded version. An empty table
// still yields one row whose MAX is NULL; that is read as 0, meaning no step has been applied yet.
std::int64_t versionActuelle(Connexion& c) {
  c.executer("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  auto r = c.executer("SELECT MAX(version) FROM schema_version");
  return (r.lignes.empty() || r.lignes[0].nul(0)) ? 0 : r.lignes[0].entier(0);
}

}  // namespace

void appliquerMigrations(Connexion& c) {
  Transaction tx(c, true);
  // The lock is taken before the version is read. A second process migrating the same base waits
  // here, then reads the version the first one committed instead of replaying its steps.
  c.verrouillerMigration();
  // Version n means steps 0 to n-1 are applied. For example, a base at version 2 with four steps
  // runs indexes 2 and 3 and inserts rows 3 and 4. A base at or above the step count runs nothing.
  for (auto v = versionActuelle(c); v < static_cast<std::int64_t>(etapes.size()); ++v) {
    // Statements run in their listed order, which matters where a step drops a table before
    // creating its replacement, or adds columns before filling them.
    for (const char* sql : etapes[v]) c.executer(sql);
    // The version row is written after the step's statements, inside the same transaction; v + 1
    // turns the zero-based index into the version number.
    c.executer("INSERT INTO schema_version (version) VALUES ($1)", {v + 1});
  }
  // A single commit covers every step applied by this call.
  tx.valider();
}

}  // namespace ovrelia::service

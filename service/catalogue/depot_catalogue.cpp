/*
 * Runs the catalogue's SQL through a Connexion with bound parameters: seeding and reading base
 * items, keeping each organisation's attachments of its resources to base items, and replacing the
 * reference prices along with the time of their last computation. Rows are read by column
 * position, so each SELECT's column order must match the order of the struct it fills. Conflict
 * clauses make seeding, attaching and noting a computation repeatable.
 */
#include "catalogue/depot_catalogue.hpp"

#include <map>

#include "catalogue/references.hpp"
#include "pricing/catalogue_depart.hpp"
#include "pricing/ressources.hpp"

namespace ovrelia::service::catalogue {

namespace {
// Recorded as the source of every seeded item.
constexpr const char* kSourceDepart = "OVRELIA — catalogue de départ";
}

void semer(Connexion& c) {
  // Numbers are counted per nature prefix, so codes run REF-<prefix>-001, -002 and so on within
  // each prefix, in starter catalogue order. Conflicting ids are ignored, so rows already present
  // keep their code even if the order later changes.
  std::map<std::string, int> numeros;
  for (const RessourceModele& m : ressourcesDeDepart()) {
    std::string prefixe = prefixeNature(m.nature);
    char code[32];
    // Three-digit padding keeps codes sorting in number order up to 999, which matters because
    // listings are ordered by code.
    std::snprintf(code, sizeof code, "REF-%s-%03d", prefixe.c_str(), ++numeros[prefixe]);
    // The id comes from the starter key, so a rerun inserts only items whose id is absent and
    // never overwrites existing rows.
    c.executer(
        "INSERT INTO catalogue_base (id, code, designation, nature, unite, source) VALUES ($1, $2, $3, $4, $5, $6) "
        "ON CONFLICT (id) DO NOTHING",
        {std::string("depart-") + m.cle, std::string(code), std::string(m.designation), std::string(m.nature),
         std::string(m.unite), std::string(kSourceDepart)});
  }
}

namespace {
// Positions 0 to 5 follow the SELECT lists of articles and article: id, code, designation, nature,
// unite, source.
Article articleDe(const Ligne& l) { return {l.texte(0), l.texte(1), l.texte(2), l.texte(3), l.texte(4), l.texte(5)}; }
}  // namespace

std::vector<Article> articles(Connexion& c, const std::optional<std::string>& nature) {
  // Without a nature every item is returned; both branches sort by code.
  auto r = nature ? c.executer(
                        "SELECT id, code, designation, nature, unite, source FROM catalogue_base WHERE nature = $1 "
                        "ORDER BY code",
                        {*nature})
                  : c.executer("SELECT id, code, designation, nature, unite, source FROM catalogue_base ORDER BY code");
  std::vector<Article> out;
  for (const Ligne& l : r.lignes) out.push_back(articleDe(l));
  return out;
}

std::optional<Article> article(Connexion& c, const std::string& id) {
  auto r = c.executer("SELECT id, code, designation, nature, unite, source FROM catalogue_base WHERE id = $1", {id});
  // An unknown id gives none rather than an empty article.
  if (r.lignes.empty()) return std::nullopt;
  return articleDe(r.lignes[0]);
}

std::vector<Rattachement> rattachements(Connexion& c, const std::string& organisationId) {
  auto r = c.executer(
      "SELECT ressource_id, ressource_ref_id, facteur_unite FROM rattachements WHERE organisation_id = $1 "
      "ORDER BY ressource_id",
      {organisationId});
  std::vector<Rattachement> out;
  for (const Ligne& l : r.lignes) out.push_back({l.texte(0), l.texte(1), l.texte(2)});
  return out;
}

void rattacher(Connexion& c, const std::string& organisationId, const Rattachement& r, std::int64_t le) {
  // There is one attachment per organisation and resource. Attaching again replaces the reference
  // item, factor and timestamp instead of adding a row.
  c.executer(
      "INSERT INTO rattachements (organisation_id, ressource_id, ressource_ref_id, facteur_unite, le) "
      "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (organisation_id, ressource_id) DO UPDATE SET "
      "ressource_ref_id = excluded.ressource_ref_id, facteur_unite = excluded.facteur_unite, le = excluded.le",
      {organisationId, r.ressourceId, r.ressourceRefId, r.facteurUnite, le});
}

void detacher(Connexion& c, const std::string& organisationId, const std::string& ressourceId) {
  // Removing an attachment that does not exist deletes nothing and reports nothing.
  c.executer("DELETE FROM rattachements WHERE organisation_id = $1 AND ressource_id = $2",
             {organisationId, ressourceId});
}

std::vector<std::string> organisationsPartageant(Connexion& c) {
  // Keeps only organisations with partage = 1 that hold at least one attachment, in id order.
  auto r = c.executer(
      "SELECT o.id FROM organisations o WHERE o.partage = 1 "
      "AND EXISTS (SELECT 1 FROM rattachements r WHERE r.organisation_id = o.id) ORDER BY o.id");
  std::vector<std::string> out;
  for (const Ligne& l : r.lignes) out.push_back(l.texte(0));
  return out;
}

std::optional<std::string> documentRessources(Connexion& c, const std::string& organisationId) {
  auto r = c.executer(
      "SELECT contenu FROM documents WHERE organisation_id = $1 AND type = 'ressources' AND cle = 'entreprise'",
      {organisationId});
  // A missing row and a NULL contenu both give none.
  if (r.lignes.empty() || r.lignes[0].nul(0)) return std::nullopt;
  return r.lignes[0].texte(0);
}

std::vector<Reference> references(Connexion& c, const std::string& ressourceRefId) {
  // Currencies backed by the most organisations come first; ties are ordered by currency code.
  auto r = c.executer(
      "SELECT devise, mediane, p25, p75, confiance, nb_organisations FROM prix_reference WHERE ressource_ref_id = $1 "
      "ORDER BY nb_organisations DESC, devise",
      {ressourceRefId});
  std::vector<Reference> out;
  for (const Ligne& l : r.lignes)
    out.push_back({l.texte(0), l.texte(1), l.texte(2), l.texte(3), l.texte(4), l.entier(5)});
  return out;
}

// Deletes every reference of every item. recalculer calls it before writing the new set, so items
// that no longer reach the minimum lose their old reference.
void viderReferences(Connexion& c) { c.executer("DELETE FROM prix_reference"); }

// This is a plain insert with no conflict clause, so it depends on the table having been emptied
// first by viderReferences.
void ecrireReference(Connexion& c, const std::string& ressourceRefId, const std::string& devise, const Agregat& a) {
  c.executer(
      "INSERT INTO prix_reference (ressource_ref_id, devise, mediane, p25, p75, nb_organisations, confiance) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      {ressourceRefId, devise, a.mediane, a.p25, a.p75, a.nbOrganisations, a.confiance});
}

std::optional<std::int64_t> dernierCalcul(Connexion& c) {
  // The single row named 'references' holds the time of the last computation; there is none before
  // the first.
  auto r = c.executer("SELECT le FROM catalogue_calculs WHERE nom = 'references'");
  if (r.lignes.empty()) return std::nullopt;
  return r.lignes[0].entier(0);
}

void noterCalcul(Connexion& c, std::int64_t le) {
  // The upsert keeps that single row and overwrites its time.
  c.executer(
      "INSERT INTO catalogue_calculs (nom, le) VALUES ('references', $1) ON CONFLICT (nom) DO UPDATE SET le = "
      "excluded.le",
      {le});
}

}  // namespace ovrelia::service::catalogue

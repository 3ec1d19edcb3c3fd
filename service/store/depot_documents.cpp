/*
 * Reads and writes of an organisation's documents, and of the counters kept on its organisations
 * row. A writer takes a number from avancerSequence, which also holds the organisation row until
 * commit, and stores it as the document's seq through ecrireDocument. Readers then page through
 * changes by seq with documentsDepuis or documentsEntre. The document count and byte total are
 * stored rather than computed: changerOccupation overwrites them with whatever the caller passes.
 */
#include "store/depot.hpp"

namespace ovrelia::service::depot {

// The organisation's sequence numbers every accepted write. The UPDATE holds the
// organisation's row until commit, so writes of one organisation commit in the
// order of their numbers: a reader that sees number n has seen every number
// below it, and a `depuis` cursor can never skip a change.
std::int64_t avancerSequence(Connexion& c, const std::string& organisationId) {
  // RETURNING gives the value after the increment: seq 41 becomes 42 and 42 is returned. No row
  // means the organisation id does not exist, hence the throw.
  auto r = c.executer("UPDATE organisations SET seq = seq + 1 WHERE id = $1 RETURNING seq", {organisationId});
  if (r.lignes.empty()) throw ErreurBase(ErreurBase::Genre::autre, "organisation disparue");
  return r.lignes[0].entier(0);
}

std::int64_t sequenceActuelle(Connexion& c, const std::string& organisationId) {
  auto r = c.executer("SELECT seq FROM organisations WHERE id = $1", {organisationId});
  // An unknown organisation reads as 0, the same as one with no write yet.
  return r.lignes.empty() ? 0 : r.lignes[0].entier(0);
}

std::optional<Document> document(Connexion& c, const std::string& organisationId, const std::string& type,
                                 const std::string& cle) {
  auto r =
      c.executer("SELECT version, contenu, seq FROM documents WHERE organisation_id = $1 AND type = $2 AND cle = $3",
                 {organisationId, type, cle});
  if (r.lignes.empty()) return std::nullopt;
  const auto& l = r.lignes[0];
  // contenu (field 1) stays an optional because a deleted document has none.
  return Document{type, cle, l.entier(0), l.champs[1], l.entier(2)};
}

void ecrireDocument(Connexion& c, const std::string& organisationId, const Document& d, std::int64_t le,
                    const std::string& par) {
  // The upsert keyed on (organisation_id, type, cle) replaces every column of an existing row. A
  // deletion is therefore a write with null content that keeps the row, with its new seq, for
  // readers of changes.
  c.executer(
      "INSERT INTO documents (organisation_id, type, cle, version, contenu, seq, modifie_le, modifie_par) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "
      "ON CONFLICT (organisation_id, type, cle) DO UPDATE SET version = excluded.version, "
      "contenu = excluded.contenu, seq = excluded.seq, modifie_le = excluded.modifie_le, "
      "modifie_par = excluded.modifie_par",
      {organisationId, d.type, d.cle, d.version, d.contenu ? Param(*d.contenu) : Param(nullptr), d.seq, le, par});
}

Occupation occupation(Connexion& c, const std::string& organisationId) {
  auto r = c.executer("SELECT documents_nombre, documents_octets FROM organisations WHERE id = $1", {organisationId});
  // A missing organisation yields zero documents and zero bytes.
  if (r.lignes.empty()) return {};
  return {r.lignes[0].entier(0), r.lignes[0].entier(1)};
}

void changerOccupation(Connexion& c, const std::string& organisationId, std::int64_t documents, std::int64_t octets) {
  c.executer("UPDATE organisations SET documents_nombre = $2, documents_octets = $3 WHERE id = $1",
             {organisationId, documents, octets});
}

std::vector<Document> documentsDepuis(Connexion& c, const std::string& organisationId, std::int64_t depuis) {
  // Returns every change after `depuis`, with no limit, in seq order; deleted documents come back
  // with no content. Each document keeps only its latest seq, so a document changed twice appears
  // once, at its newer number.
  auto r = c.executer(
      "SELECT type, cle, version, contenu, seq FROM documents WHERE organisation_id = $1 AND seq > $2 ORDER BY seq",
      {organisationId, depuis});
  std::vector<Document> v;
  v.reserve(r.lignes.size());
  for (auto& l : r.lignes) {
    // champs[3] is moved out because r is local and dropped on return.
    v.push_back(Document{l.texte(0), l.texte(1), l.entier(2), std::move(l.champs[3]), l.entier(4)});
  }
  return v;
}

std::vector<Document> documentsEntre(Connexion& c, const std::string& organisationId, std::int64_t apres,
                                     std::int64_t jusqua, std::int64_t nombre) {
  // With apres 10, jusqua 50 and nombre 20, this returns the first 20 rows with seq 11 to 50. The
  // caller continues by passing the last seq returned as the next apres.
  auto r = c.executer(
      "SELECT type, cle, version, contenu, seq FROM documents WHERE organisation_id = $1 AND seq > $2 AND seq <= $3 "
      "ORDER BY seq LIMIT $4",
      {organisationId, apres, jusqua, nombre});
  std::vector<Document> v;
  v.reserve(r.lignes.size());
  for (auto& l : r.lignes)
    v.push_back(Document{l.texte(0), l.texte(1), l.entier(2), std::move(l.champs[3]), l.entier(4)});
  return v;
}

}  // namespace ovrelia::service::depot

/*
 * Queries for organisations, their members and their invitations, each a single statement on the
 * caller's connection. Lists are ordered by join or creation time, with the id as tie-breaker, so
 * their order is stable. The partage flag is stored as an integer. Invitation rules live in the
 * SQL: invitationParJeton hides a pending invitation whose creator is no longer an admin, and
 * marquerAcceptee lets only one acceptance succeed.
 */
#include "store/depot.hpp"

namespace ovrelia::service::depot {

void creerOrganisation(Connexion& c, const Organisation& o, std::int64_t le) {
  // A new organisation starts with partage 0 and seq 0, so its first avancerSequence returns 1.
  c.executer(
      "INSERT INTO organisations (id, nom, pays, devise, partage, seq, cree_le) VALUES ($1, $2, $3, $4, 0, 0, $5)",
      {o.id, o.nom, o.pays, o.devise, le});
}

std::optional<Organisation> organisation(Connexion& c, const std::string& id) {
  auto r =
      c.executer("SELECT id, nom, pays, devise, partage, partage_accorde_le FROM organisations WHERE id = $1", {id});
  if (r.lignes.empty()) return std::nullopt;
  const auto& l = r.lignes[0];
  // partage is read as an integer, and any non-zero value means true. partage_accorde_le is read
  // only when it is not null.
  Organisation o{l.texte(0), l.texte(1), l.texte(2), l.texte(3), l.entier(4) != 0, std::nullopt};
  if (!l.nul(5)) o.partageAccordeLe = l.entier(5);
  return o;
}

void changerPartage(Connexion& c, const std::string& id, bool partage, std::optional<std::int64_t> accordeLe) {
  // The bool is bound as 1 or 0, and an absent accordeLe as NULL.
  c.executer("UPDATE organisations SET partage = $2, partage_accorde_le = $3 WHERE id = $1",
             {id, std::int64_t{partage ? 1 : 0}, accordeLe ? Param(*accordeLe) : Param(nullptr)});
}

void verrouillerOrganisation(Connexion& c, const std::string& id) {
  // This update changes nothing but takes the row's write lock, held until the transaction ends,
  // the same lock that avancerSequence takes.
  c.executer("UPDATE organisations SET seq = seq WHERE id = $1", {id});
}

std::vector<Adhesion> adhesions(Connexion& c, const std::string& utilisateurId) {
  auto r = c.executer(
      "SELECT o.id, o.nom, m.role FROM membres m JOIN organisations o ON o.id = m.organisation_id "
      "WHERE m.utilisateur_id = $1 ORDER BY m.depuis_le, o.id",
      {utilisateurId});
  std::vector<Adhesion> v;
  // A user with no membership gets an empty vector.
  for (const auto& l : r.lignes) v.push_back({l.texte(0), l.texte(1), l.texte(2)});
  return v;
}

std::vector<Membre> membres(Connexion& c, const std::string& organisationId) {
  auto r = c.executer(
      "SELECT u.id, u.nom, u.email, m.role FROM membres m JOIN utilisateurs u ON u.id = m.utilisateur_id "
      "WHERE m.organisation_id = $1 ORDER BY m.depuis_le, u.id",
      {organisationId});
  std::vector<Membre> v;
  for (const auto& l : r.lignes) v.push_back({l.texte(0), l.texte(1), l.texte(2), l.texte(3)});
  return v;
}

std::optional<std::string> roleDe(Connexion& c, const std::string& organisationId, const std::string& utilisateurId) {
  auto r = c.executer("SELECT role FROM membres WHERE organisation_id = $1 AND utilisateur_id = $2",
                      {organisationId, utilisateurId});
  if (r.lignes.empty()) return std::nullopt;
  // Returns none when the user is not a member.
  return r.lignes[0].texte(0);
}

void ajouterMembre(Connexion& c, const std::string& organisationId, const std::string& utilisateurId,
                   const std::string& role, std::int64_t le) {
  // depuis_le fixes the member's place in the order of membres() and adhesions().
  c.executer("INSERT INTO membres (organisation_id, utilisateur_id, role, depuis_le) VALUES ($1, $2, $3, $4)",
             {organisationId, utilisateurId, role, le});
}

void changerRole(Connexion& c, const std::string& organisationId, const std::string& utilisateurId,
                 const std::string& role) {
  // No row matches for a non-member, and nothing changes.
  c.executer("UPDATE membres SET role = $3 WHERE organisation_id = $1 AND utilisateur_id = $2",
             {organisationId, utilisateurId, role});
}

void retirerMembre(Connexion& c, const std::string& organisationId, const std::string& utilisateurId) {
  // Removing a non-member affects no row and raises nothing.
  c.executer("DELETE FROM membres WHERE organisation_id = $1 AND utilisateur_id = $2", {organisationId, utilisateurId});
}

std::int64_t nombreAdmins(Connexion& c, const std::string& organisationId) {
  // COUNT always returns one row, so at(0) holds. The role is compared to the literal 'admin'.
  auto r = c.executer("SELECT COUNT(*) FROM membres WHERE organisation_id = $1 AND role = 'admin'", {organisationId});
  return r.lignes.at(0).entier(0);
}

void creerInvitation(Connexion& c, const Invitation& i, const std::string& jetonHash, const std::string& creePar,
                     std::int64_t le) {
  c.executer(
      "INSERT INTO invitations (id, organisation_id, email, role, jeton_hash, expire_le, cree_par, cree_le) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      {i.id, i.organisationId, i.email, i.role, jetonHash, i.expireLe, creePar, le});
}

// Pending means not accepted and not expired; an expire_le equal to maintenant already counts as
// expired. organisationNom is left empty in these results.
std::vector<Invitation> invitationsEnAttente(Connexion& c, const std::string& organisationId, std::int64_t maintenant) {
  auto r = c.executer(
      "SELECT id, email, role, expire_le FROM invitations "
      "WHERE organisation_id = $1 AND accepte_le IS NULL AND expire_le > $2 ORDER BY cree_le, id",
      {organisationId, maintenant});
  std::vector<Invitation> v;
  for (const auto& l : r.lignes) {
    Invitation i;
    i.id = l.texte(0);
    i.organisationId = organisationId;
    i.email = l.texte(1);
    i.role = l.texte(2);
    i.expireLe = l.entier(3);
    v.push_back(std::move(i));
  }
  return v;
}

bool supprimerInvitation(Connexion& c, const std::string& organisationId, const std::string& id) {
  // True only when a row of that organisation was deleted, so an id belonging to another
  // organisation removes nothing.
  return c.executer("DELETE FROM invitations WHERE organisation_id = $1 AND id = $2", {organisationId, id}).modifiees >
         0;
}

std::optional<Invitation> invitationParJeton(Connexion& c, const std::string& jetonHash) {
  // An accepted invitation is returned whatever its creator's role is now, with accepteLe set.
  // Expiry is not filtered here: expireLe is returned for the caller to check.
  auto r = c.executer(
      "SELECT i.id, i.organisation_id, o.nom, i.email, i.role, i.expire_le, i.accepte_le "
      "FROM invitations i JOIN organisations o ON o.id = i.organisation_id WHERE i.jeton_hash = $1 "
      // An invitation stands only while the administrator who made it still is one.
      "AND (i.accepte_le IS NOT NULL OR EXISTS (SELECT 1 FROM membres m WHERE m.organisation_id = i.organisation_id "
      "AND m.utilisateur_id = i.cree_par AND m.role = 'admin'))",
      {jetonHash});
  if (r.lignes.empty()) return std::nullopt;
  const auto& l = r.lignes[0];
  Invitation i{l.texte(0), l.texte(1), l.texte(2), l.texte(3), l.texte(4), l.entier(5), std::nullopt};
  if (!l.nul(6)) i.accepteLe = l.entier(6);
  return i;
}

bool marquerAcceptee(Connexion& c, const std::string& id, std::int64_t le) {
  // The accepte_le IS NULL condition makes this a compare-and-set: of two concurrent acceptances,
  // only one changes a row and gets true.
  return c.executer("UPDATE invitations SET accepte_le = $2 WHERE id = $1 AND accepte_le IS NULL", {id, le})
             .modifiees == 1;
}

void supprimerInvitationsDe(Connexion& c, const std::string& organisationId, const std::string& creePar) {
  // Invitations of that creator that were already accepted are kept.
  c.executer("DELETE FROM invitations WHERE organisation_id = $1 AND cree_par = $2 AND accepte_le IS NULL",
             {organisationId, creePar});
}

}  // namespace ovrelia::service::depot

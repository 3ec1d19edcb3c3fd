/*
 * Account and session queries, each one or two statements on the caller's connection, run inside
 * whatever transaction the caller holds. Lookups return none when no row matches and read columns
 * by position, so the column order of each SELECT must match the indexes read after it. A session
 * ties a token hash to its user, to the organisation chosen for it and to the user's current role
 * there.
 */
#include "store/depot.hpp"

namespace ovrelia::service::depot {

std::optional<Utilisateur> utilisateurParEmail(Connexion& c, const std::string& email) {
  auto r = c.executer("SELECT id, nom, email, mot_de_passe FROM utilisateurs WHERE email = $1", {email});
  if (r.lignes.empty()) return std::nullopt;
  const auto& l = r.lignes[0];
  return Utilisateur{l.texte(0), l.texte(1), l.texte(2), l.texte(3)};
}

void creerUtilisateur(Connexion& c, const Utilisateur& u, std::int64_t le) {
  c.executer("INSERT INTO utilisateurs (id, nom, email, mot_de_passe, cree_le) VALUES ($1, $2, $3, $4, $5)",
             {u.id, u.nom, u.email, u.motDePasse, le});
}

std::optional<Session> session(Connexion& c, const std::string& jetonHash, std::int64_t maintenant) {
  // The LEFT JOIN keeps a session whose user has left its organisation: organisation_id stays set
  // and role comes back null. A session whose expire_le is not after maintenant is not returned.
  auto r = c.executer(
      "SELECT s.utilisateur_id, u.nom, u.email, s.organisation_id, m.role "
      "FROM sessions s JOIN utilisateurs u ON u.id = s.utilisateur_id "
      "LEFT JOIN membres m ON m.organisation_id = s.organisation_id AND m.utilisateur_id = s.utilisateur_id "
      "WHERE s.jeton_hash = $1 AND s.expire_le > $2",
      {jetonHash, maintenant});
  if (r.lignes.empty()) return std::nullopt;
  const auto& l = r.lignes[0];
  // Fields 3 and 4 are copied as optionals because either may be null.
  return Session{l.texte(0), l.texte(1), l.texte(2), l.champs[3], l.champs[4]};
}

void creerSession(Connexion& c, const std::string& jetonHash, const std::string& utilisateurId,
                  const std::optional<std::string>& organisationId, std::int64_t le, std::int64_t expireLe) {
  // An absent organisation is bound as SQL NULL, not as an empty string.
  Param org = organisationId ? Param(*organisationId) : Param(nullptr);
  c.executer(
      "INSERT INTO sessions (jeton_hash, utilisateur_id, organisation_id, expire_le, cree_le) "
      "VALUES ($1, $2, $3, $4, $5)",
      {jetonHash, utilisateurId, org, expireLe, le});
  // Expired sessions of this user are of no use any more.
  c.executer("DELETE FROM sessions WHERE utilisateur_id = $1 AND expire_le <= $2", {utilisateurId, le});
}

void changerOrganisationSession(Connexion& c, const std::string& jetonHash, const std::string& organisationId) {
  // No membership is checked here; session() then reports no role if the user is not a member of
  // that organisation.
  c.executer("UPDATE sessions SET organisation_id = $2 WHERE jeton_hash = $1", {jetonHash, organisationId});
}

void supprimerSession(Connexion& c, const std::string& jetonHash) {
  c.executer("DELETE FROM sessions WHERE jeton_hash = $1", {jetonHash});
}

}  // namespace ovrelia::service::depot

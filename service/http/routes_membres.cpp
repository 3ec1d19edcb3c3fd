// Members, invitations and the organisation's price-sharing consent.
#include "auth/jetons.hpp"
#include "auth/mots_de_passe.hpp"
#include "auth/temps.hpp"
#include "http/entree.hpp"
#include "http/erreur_api.hpp"
#include "http/routes.hpp"
#include "store/depot.hpp"

namespace ovrelia::service {
namespace {

// Every error raised in this file names no input field, so champ stays empty.
ErreurApi erreur(int statut, const char* code) { return {statut, code, std::nullopt}; }

// Members are listed for every role. The invitations array is always present but stays empty
// unless the caller is an administrator, so the answer keeps one shape.
void listerMembres(Appel& a) {
  const auto& q = a.qui();
  nlohmann::json membres = nlohmann::json::array(), invitations = nlohmann::json::array();
  for (const auto& m : depot::membres(a.db, q.organisationId))
    membres.push_back({{"utilisateurId", m.utilisateurId}, {"nom", m.nom}, {"email", m.email}, {"role", m.role}});
  // Pending invitations carry e-mail addresses: only administrators see them.
  if (q.role == "admin")
    for (const auto& i : depot::invitationsEnAttente(a.db, q.organisationId, maintenantMs()))
      invitations.push_back({{"id", i.id}, {"email", i.email}, {"role", i.role}, {"expireLe", enIso(i.expireLe)}});
  a.json(200, {{"membres", membres}, {"invitations", invitations}});
}

// Refuses to leave the organisation without an administrator.
void garderUnAdmin(Connexion& db, const std::string& organisationId, const std::string& roleActuel) {
  // Trips only when the member being demoted or removed is an admin right now and the count is at
  // most 1. Example: with one admin, the count is 1 and the call gets 409. With two admins, the
  // first change passes and a second then sees 1.
  if (roleActuel == "admin" && depot::nombreAdmins(db, organisationId) <= 1) throw erreur(409, "dernier_admin");
}

// An id from the path that cannot be one is unknown, before it reaches the base.
std::string idDuChemin(Appel& a, const char* inconnu) {
  // Capture group 1 of the route pattern, i.e. the segment after the collection name.
  std::string id = a.req.matches[1];
  if (!entree::identifiantValide(id)) throw erreur(404, inconnu);
  return id;
}

// Invitations still pending that `utilisateurId` made as an administrator no
// longer stand once they are not one.
void retirerInvitationsDe(Connexion& db, const std::string& organisationId, const std::string& utilisateurId) {
  depot::supprimerInvitationsDe(db, organisationId, utilisateurId);
}

void changerRole(Appel& a) {
  const auto& q = a.qui();
  std::string cible = idDuChemin(a, "membre_inconnu");
  std::string role = entree::role(entree::objet(a.req.body), "role", "role");
  Transaction tx(a.db, true);
  // The organisation is locked before anything is read in this transaction, so the role read, the
  // admin count and the update all happen under that lock.
  depot::verrouillerOrganisation(a.db, q.organisationId);
  auto actuel = depot::roleDe(a.db, q.organisationId, cible);
  if (!actuel) throw erreur(404, "membre_inconnu");
  // Promoting to admin cannot lower the admin count, so only the other target roles are checked.
  if (role != "admin") garderUnAdmin(a.db, q.organisationId, *actuel);
  depot::changerRole(a.db, q.organisationId, cible, role);
  // A member moved out of admin loses the pending invitations they sent; a member who stays admin
  // keeps them.
  if (role != "admin") retirerInvitationsDe(a.db, q.organisationId, cible);
  tx.valider();
  a.vide();
}

void retirerMembre(Appel& a) {
  const auto& q = a.qui();
  std::string cible = a.req.matches[1];
  // Anyone may leave; only an administrator removes someone else.
  if (cible != q.utilisateurId && q.role != "admin") throw erreur(403, "reserve_admin");
  cible = idDuChemin(a, "membre_inconnu");
  Transaction tx(a.db, true);
  depot::verrouillerOrganisation(a.db, q.organisationId);
  auto actuel = depot::roleDe(a.db, q.organisationId, cible);
  if (!actuel) throw erreur(404, "membre_inconnu");
  // This also covers leaving: the last admin can neither remove themselves nor be removed.
  garderUnAdmin(a.db, q.organisationId, *actuel);
  depot::retirerMembre(a.db, q.organisationId, cible);
  retirerInvitationsDe(a.db, q.organisationId, cible);
  tx.valider();
  a.vide();
}

void inviter(Appel& a) {
  const auto& q = a.qui();
  auto j = entree::objet(a.req.body);
  depot::Invitation i;
  i.email = entree::email(j, "email", "email");
  i.role = entree::role(j, "role", "role");
  i.id = nouvelIdentifiant();
  i.organisationId = q.organisationId;
  auto maintenant = maintenantMs();
  // Expiry is an absolute time in milliseconds: now 1000000 plus a validity of 86400000 gives
  // 87400000.
  i.expireLe = maintenant + a.reglages.validiteInvitationMs;
  // Id and token are created before the transaction. Only the token's hash is stored, and the
  // plain token appears once, in this 201 answer.
  std::string jeton = nouveauJeton();

  Transaction tx(a.db, true);
  depot::verrouillerOrganisation(a.db, q.organisationId);
  // Rejected only when the address belongs to an account that already holds a role here. An
  // unknown address, or a member of another organisation, can still be invited.
  if (auto u = depot::utilisateurParEmail(a.db, i.email); u && depot::roleDe(a.db, q.organisationId, u->id))
    throw erreur(409, "deja_membre");
  depot::creerInvitation(a.db, i, empreinteJeton(jeton), q.utilisateurId, maintenant);
  tx.valider();
  a.json(201, {{"id", i.id}, {"jeton", jeton}, {"email", i.email}, {"role", i.role}, {"expireLe", enIso(i.expireLe)}});
}

void annulerInvitation(Appel& a) {
  // Deletion is scoped to the caller's organisation, so another organisation's invitation id reads
  // as unknown.
  if (!depot::supprimerInvitation(a.db, a.qui().organisationId, idDuChemin(a, "invitation_inconnue")))
    throw erreur(404, "invitation_inconnue");
  a.vide();
}

// Acceptance takes precedence over expiry, and expiry is inclusive: maintenant equal to expireLe
// already counts as expired.
std::string etatInvitation(const depot::Invitation& i, std::int64_t maintenant) {
  if (i.accepteLe) return "acceptee";
  if (maintenant >= i.expireLe) return "expiree";
  return "valide";
}

void lireInvitation(Appel& a) {
  // Holding the token is the only key here, and the base is searched by its hash. compteExistant
  // lets the page choose between signing in and signing up.
  auto i = depot::invitationParJeton(a.db, empreinteJeton(a.req.matches[1]));
  if (!i) throw erreur(404, "invitation_inconnue");
  a.json(200, {{"organisation", i->organisationNom},
               {"email", i->email},
               {"role", i->role},
               {"etat", etatInvitation(*i, maintenantMs())},
               {"compteExistant", depot::utilisateurParEmail(a.db, i->email).has_value()},
               {"expireLe", enIso(i->expireLe)}});
}

void accepterInvitation(Appel& a) {
  // An empty body is allowed because the signed-in path reads nothing from it.
  auto j = a.req.body.empty() ? nlohmann::json::object() : entree::objet(a.req.body);
  auto i = depot::invitationParJeton(a.db, empreinteJeton(a.req.matches[1]));
  if (!i) throw erreur(404, "invitation_inconnue");
  auto maintenant = maintenantMs();
  auto etat = etatInvitation(*i, maintenant);
  if (etat == "acceptee") throw erreur(409, "invitation_acceptee");
  if (etat == "expiree") throw erreur(410, "invitation_expiree");

  if (a.appelant) {
    const auto& q = a.qui();
    // The exact address match is what ties the invitation to this existing account.
    if (q.email != i->email) throw erreur(403, "autre_adresse");
    Transaction tx(a.db, true);
    depot::verrouillerOrganisation(a.db, i->organisationId);
    if (depot::roleDe(a.db, i->organisationId, q.utilisateurId)) throw erreur(409, "deja_membre");
    // The state check above ran before the lock. A false return means another request accepted the
    // invitation in the meantime, and the call stops with 409.
    if (!depot::marquerAcceptee(a.db, i->id, maintenant)) throw erreur(409, "invitation_acceptee");
    depot::ajouterMembre(a.db, i->organisationId, q.utilisateurId, i->role, maintenant);
    // The new member lands in the organisation that invited them.
    depot::changerOrganisationSession(a.db, q.jetonHash, i->organisationId);
    tx.valider();
    a.json(200, {{"organisationId", i->organisationId}});
    return;
  }

  // Anonymous path: an address that already has an account must sign in and accept from that
  // session instead.
  if (depot::utilisateurParEmail(a.db, i->email)) throw erreur(409, "connexion_requise");
  std::string nom = entree::texte(j, "nom", "nom");
  std::string motDePasse = entree::motDePasse(j, "motDePasse", "motDePasse");
  freinerNouveauCompte(a);
  // Name, password and hash are all prepared before the transaction opens, so the organisation
  // lock is not held while hashing.
  std::string hache = hacherMotDePasse(motDePasse);
  try {
    Transaction tx(a.db, true);
    depot::verrouillerOrganisation(a.db, i->organisationId);
    if (!depot::marquerAcceptee(a.db, i->id, maintenant)) throw erreur(409, "invitation_acceptee");
    depot::Utilisateur u{nouvelIdentifiant(), nom, i->email, hache};
    depot::creerUtilisateur(a.db, u, maintenant);
    depot::ajouterMembre(a.db, i->organisationId, u.id, i->role, maintenant);
    std::string jeton = nouveauJeton();
    depot::creerSession(a.db, empreinteJeton(jeton), u.id, i->organisationId, maintenant,
                        maintenant + a.reglages.dureeSessionMs);
    tx.valider();
    // The cookie is set only after the commit, so a failed insert never hands out a session.
    a.poserCookieSession(jeton);
    a.json(201, {{"jeton", jeton}});
  } catch (const ErreurBase& e) {
    // A uniqueness conflict, such as an account created for this address after the check above, is
    // answered the same way as that check. Every other base error propagates.
    if (e.genre == ErreurBase::Genre::unicite) throw erreur(409, "connexion_requise");
    throw;
  }
}

nlohmann::json descriptionOrganisation(const depot::Organisation& o) {
  nlohmann::json j = {
      {"organisationId", o.id}, {"nom", o.nom}, {"pays", o.pays}, {"devise", o.devise}, {"partageDonnees", o.partage}};
  // The grant date is shown only while sharing is on and a date is recorded.
  if (o.partage && o.partageAccordeLe) j["partageAccordeLe"] = enIso(*o.partageAccordeLe);
  return j;
}

void lireOrganisation(Appel& a) {
  auto o = depot::organisation(a.db, a.qui().organisationId);
  if (!o) throw erreur(404, "organisation_inconnue");
  a.json(200, descriptionOrganisation(*o));
}

void changerPartage(Appel& a) {
  bool partage = entree::booleen(entree::objet(a.req.body), "partage", "partage");
  const auto& q = a.qui();
  Transaction tx(a.db, true);
  depot::verrouillerOrganisation(a.db, q.organisationId);
  auto o = depot::organisation(a.db, q.organisationId);
  if (!o) throw erreur(404, "organisation_inconnue");
  // The consent date is the day it was first given; saying yes again keeps it.
  std::optional<std::int64_t> accordeLe;
  // Examples: if sharing has been on since T, saying yes again keeps T. If it was off, yes stores
  // now. Saying no stores an empty date, so a later yes starts over.
  if (partage) accordeLe = (o->partage && o->partageAccordeLe) ? o->partageAccordeLe : maintenantMs();
  depot::changerPartage(a.db, q.organisationId, partage, accordeLe);
  tx.valider();
  a.vide();
}

}  // namespace

void routesMembres(Routeur& r) {
  // Access levels: publique skips authentication, and facultatif authenticates only when a token
  // is present. membre and admin require a session with an organisation, and admin also requires
  // the admin role.
  r.get("/membres", Acces::membre, listerMembres);
  r.put(R"(/membres/([^/]+))", Acces::admin, changerRole);
  r.del(R"(/membres/([^/]+))", Acces::membre, retirerMembre);
  r.post("/invitations", Acces::admin, inviter);
  r.del(R"(/invitations/([^/]+))", Acces::admin, annulerInvitation);
  r.get(R"(/invitations/([^/]+))", Acces::publique, lireInvitation);
  r.post(R"(/invitations/([^/]+)/accepter)", Acces::facultatif, accepterInvitation);
  r.get("/organisation", Acces::membre, lireOrganisation);
  r.put("/organisation/partage", Acces::admin, changerPartage);
}

}  // namespace ovrelia::service

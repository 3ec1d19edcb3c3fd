// Sign-up, sign-in, the current user, sign-out and the organisation switch.
#include "auth/jetons.hpp"
#include "auth/mots_de_passe.hpp"
#include "auth/temps.hpp"
#include "http/entree.hpp"
#include "http/erreur_api.hpp"
#include "http/routes.hpp"
#include "store/depot.hpp"

namespace ovrelia::service {
namespace {

// Attempts are counted over this window, per address signed in to and per
// client; past the free ones, each must wait a growing delay (at most a minute)
// after the previous one: an owner is slowed, never locked out.
constexpr std::int64_t fenetreTentativesMs = 15 * 60 * 1000;
constexpr std::int64_t connexionsLibresParAdresse = 5;

ErreurApi conflit(const char* code) { return {409, code, std::nullopt}; }

std::string ouvrirSession(Appel& a, const std::string& utilisateurId, const std::string& organisationId) {
  std::string jeton = nouveauJeton();
  auto maintenant = maintenantMs();
  depot::creerSession(a.db, empreinteJeton(jeton), utilisateurId, organisationId, maintenant,
                      maintenant + a.reglages.dureeSessionMs);
  return jeton;
}

// Hands the token over once committed, in the body and as a cookie.
void donnerJeton(Appel& a, const std::string& jeton, int statut) {
  a.poserCookieSession(jeton);
  a.json(statut, {{"jeton", jeton}});
}

void freiner(Appel& a, const std::string& cle, std::int64_t gratuites) {
  auto maintenant = maintenantMs();
  if (auto attente = depot::compterTentative(a.db, cle, maintenant, maintenant - fenetreTentativesMs, gratuites)) {
    a.res.set_header("Retry-After", std::to_string((*attente + 999) / 1000));
    throw ErreurApi{429, "trop_de_tentatives", std::nullopt};
  }
}

}  // namespace

// New accounts from one client are limited: each costs a password hash.
void freinerNouveauCompte(Appel& a) { freiner(a, "compte|" + a.adresseClient(), a.reglages.comptesLibresParClient); }

namespace {

void inscription(Appel& a) {
  auto j = entree::objet(a.req.body);
  std::string nom = entree::texte(j, "nom", "nom");
  std::string email = entree::email(j, "email", "email");
  std::string motDePasse = entree::motDePasse(j, "motDePasse", "motDePasse");
  auto org = j.find("organisation");
  if (org == j.end() || !org->is_object()) throw demandeInvalide("organisation");
  depot::Organisation o;
  o.nom = entree::texte(*org, "nom", "organisation.nom");
  o.pays = entree::codeMajuscules(*org, "pays", "organisation.pays", 2);
  o.devise = entree::codeMajuscules(*org, "devise", "organisation.devise", 3);

  freinerNouveauCompte(a);
  if (depot::utilisateurParEmail(a.db, email)) throw conflit("email_pris");
  std::string hache = hacherMotDePasse(motDePasse);  // slow: kept outside the transaction

  // The user, the organisation and the admin membership exist together or not at all.
  auto maintenant = maintenantMs();
  try {
    Transaction tx(a.db, true);
    depot::Utilisateur u{nouvelIdentifiant(), nom, email, hache};
    o.id = nouvelIdentifiant();
    depot::creerUtilisateur(a.db, u, maintenant);
    depot::creerOrganisation(a.db, o, maintenant);
    depot::ajouterMembre(a.db, o.id, u.id, "admin", maintenant);
    std::string jeton = ouvrirSession(a, u.id, o.id);
    tx.valider();
    donnerJeton(a, jeton, 201);
  } catch (const ErreurBase& e) {
    if (e.genre == ErreurBase::Genre::unicite) throw conflit("email_pris");  // a concurrent sign-up won
    throw;
  }
}

void connexion(Appel& a) {
  auto j = entree::objet(a.req.body);
  std::string email = entree::email(j, "email", "email");
  auto mdp = j.find("motDePasse");
  if (mdp == j.end() || !mdp->is_string() || mdp->get<std::string>().empty()) throw demandeInvalide("motDePasse");

  // Counted before the check, so that parallel guesses cannot all be checked.
  const std::string parAdresse = "adresse|" + email, parClient = "client|" + a.adresseClient();
  freiner(a, parAdresse, connexionsLibresParAdresse);
  freiner(a, parClient, a.reglages.connexionsLibresParClient);

  auto u = depot::utilisateurParEmail(a.db, email);
  bool bon = false;
  if (u) bon = verifierMotDePasse(u->motDePasse, mdp->get<std::string>());
  else verifierFactice(mdp->get<std::string>());  // as slow as for a real account
  if (!bon) {
    depot::oublierTentatives(a.db, maintenantMs() - fenetreTentativesMs);
    throw ErreurApi{401, "identifiants_invalides", std::nullopt};
  }

  auto liste = depot::adhesions(a.db, u->id);
  if (liste.empty()) throw ErreurApi{403, "sans_organisation", std::nullopt};
  Transaction tx(a.db, true);
  depot::effacerTentatives(a.db, parAdresse);
  depot::decompterTentative(a.db, parClient);
  std::string jeton = ouvrirSession(a, u->id, liste.front().organisationId);
  tx.valider();
  donnerJeton(a, jeton, 200);
}

void moi(Appel& a) {
  const auto& q = a.qui();
  nlohmann::json organisations = nlohmann::json::array();
  nlohmann::json courante;
  for (const auto& ad : depot::adhesions(a.db, q.utilisateurId)) {
    nlohmann::json o = {{"organisationId", ad.organisationId}, {"nom", ad.nom}, {"role", ad.role}};
    if (ad.organisationId == q.organisationId) courante = o;
    organisations.push_back(std::move(o));
  }
  a.json(200, {{"utilisateur", {{"id", q.utilisateurId}, {"nom", q.nom}, {"email", q.email}}},
               {"organisation", courante},
               {"organisations", organisations}});
}

void deconnexion(Appel& a) {
  if (a.appelant) depot::supprimerSession(a.db, a.qui().jetonHash);
  a.effacerCookieSession();
  a.vide();
}

void changerOrganisation(Appel& a) {
  auto j = entree::objet(a.req.body);
  std::string id = entree::texte(j, "organisationId", "organisationId");
  if (!depot::roleDe(a.db, id, a.qui().utilisateurId)) throw ErreurApi{404, "organisation_inconnue", std::nullopt};
  depot::changerOrganisationSession(a.db, a.qui().jetonHash, id);
  a.vide();
}

}  // namespace

void routesComptes(Routeur& r) {
  r.post("/auth/inscription", Acces::publique, inscription);
  r.post("/auth/connexion", Acces::publique, connexion);
  r.get("/auth/moi", Acces::membre, moi);
  r.post("/auth/deconnexion", Acces::facultatif, deconnexion);
  r.post("/auth/organisation", Acces::session, changerOrganisation);
}

}  // namespace ovrelia::service

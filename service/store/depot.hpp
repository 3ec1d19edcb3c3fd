#pragma once
// Every query of the service, written once for both back ends. The callers own
// the transactions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/connexion.hpp"

namespace ovrelia::service::depot {

// ---- accounts and sessions ----

struct Utilisateur {
  std::string id, nom, email, motDePasse;
};

std::optional<Utilisateur> utilisateurParEmail(Connexion& c, const std::string& email);
void creerUtilisateur(Connexion& c, const Utilisateur& u, std::int64_t le);

struct Session {
  std::string utilisateurId, nom, email;
  std::optional<std::string> organisationId;
  std::optional<std::string> role;  // the caller's role in that organisation, if still a member
};

std::optional<Session> session(Connexion& c, const std::string& jetonHash, std::int64_t maintenant);
void creerSession(Connexion& c, const std::string& jetonHash, const std::string& utilisateurId,
                  const std::optional<std::string>& organisationId, std::int64_t le, std::int64_t expireLe);
void changerOrganisationSession(Connexion& c, const std::string& jetonHash, const std::string& organisationId);
void supprimerSession(Connexion& c, const std::string& jetonHash);

// Counts an attempt under `cle` (counts last seen before `oubliAvant` start
// over). The first `gratuites` pass at once; each later one must come a growing
// wait after the one before. Refused: none, and the wait left in ms.
std::optional<std::int64_t> compterTentative(Connexion& c, const std::string& cle, std::int64_t maintenant,
                                             std::int64_t oubliAvant, std::int64_t gratuites);
std::int64_t attenteApres(std::int64_t nombre, std::int64_t gratuites);
void decompterTentative(Connexion& c, const std::string& cle);  // a counted attempt that succeeded
void effacerTentatives(Connexion& c, const std::string& cle);
void oublierTentatives(Connexion& c, std::int64_t avant);

// ---- organisations, members, invitations ----

struct Adhesion {
  std::string organisationId, nom, role;
};

struct Organisation {
  std::string id, nom, pays, devise;
  bool partage = false;
  std::optional<std::int64_t> partageAccordeLe;
};

void creerOrganisation(Connexion& c, const Organisation& o, std::int64_t le);
std::optional<Organisation> organisation(Connexion& c, const std::string& id);
void changerPartage(Connexion& c, const std::string& id, bool partage, std::optional<std::int64_t> accordeLe);
// Takes the organisation's row lock (PostgreSQL) so that concurrent changes of
// members or documents of one organisation happen one after the other.
void verrouillerOrganisation(Connexion& c, const std::string& id);

std::vector<Adhesion> adhesions(Connexion& c, const std::string& utilisateurId);

struct Membre {
  std::string utilisateurId, nom, email, role;
};

std::vector<Membre> membres(Connexion& c, const std::string& organisationId);
std::optional<std::string> roleDe(Connexion& c, const std::string& organisationId, const std::string& utilisateurId);
void ajouterMembre(Connexion& c, const std::string& organisationId, const std::string& utilisateurId,
                   const std::string& role, std::int64_t le);
void changerRole(Connexion& c, const std::string& organisationId, const std::string& utilisateurId,
                 const std::string& role);
void retirerMembre(Connexion& c, const std::string& organisationId, const std::string& utilisateurId);
std::int64_t nombreAdmins(Connexion& c, const std::string& organisationId);

struct Invitation {
  std::string id, organisationId, organisationNom, email, role;
  std::int64_t expireLe = 0;
  std::optional<std::int64_t> accepteLe;
};

void creerInvitation(Connexion& c, const Invitation& i, const std::string& jetonHash, const std::string& creePar,
                     std::int64_t le);
std::vector<Invitation> invitationsEnAttente(Connexion& c, const std::string& organisationId, std::int64_t maintenant);
bool supprimerInvitation(Connexion& c, const std::string& organisationId, const std::string& id);
// Removes the pending invitations `creePar` made in the organisation.
void supprimerInvitationsDe(Connexion& c, const std::string& organisationId, const std::string& creePar);
std::optional<Invitation> invitationParJeton(Connexion& c, const std::string& jetonHash);
// False when another request used it first.
bool marquerAcceptee(Connexion& c, const std::string& id, std::int64_t le);

// ---- documents ----

struct Document {
  std::string type, cle;
  std::int64_t version = 0;
  std::optional<std::string> contenu;  // JSON text as received; none for a deleted document
  std::int64_t seq = 0;
};

std::int64_t avancerSequence(Connexion& c, const std::string& organisationId);
std::int64_t sequenceActuelle(Connexion& c, const std::string& organisationId);
std::optional<Document> document(Connexion& c, const std::string& organisationId, const std::string& type,
                                 const std::string& cle);
void ecrireDocument(Connexion& c, const std::string& organisationId, const Document& d, std::int64_t le,
                    const std::string& par);
struct Occupation {
  std::int64_t documents = 0, octets = 0;  // documents not deleted, and the bytes of their content
};
Occupation occupation(Connexion& c, const std::string& organisationId);
void changerOccupation(Connexion& c, const std::string& organisationId, std::int64_t documents, std::int64_t octets);

std::vector<Document> documentsDepuis(Connexion& c, const std::string& organisationId, std::int64_t depuis);
// At most `nombre` documents with a sequence number in (apres, jusqua], in that order.
std::vector<Document> documentsEntre(Connexion& c, const std::string& organisationId, std::int64_t apres,
                                     std::int64_t jusqua, std::int64_t nombre);

}  // namespace ovrelia::service::depot

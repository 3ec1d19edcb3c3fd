#pragma once
// What a route handler receives: the request, the answer to fill, a connection
// to the base, the settings, and the caller once authenticated.
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/connexion.hpp"

namespace ovrelia::service {

class FileEcritures;
class Base;

struct Reglages {
  // The page origins admitted by CORS and for writes (the web page's, the desktop host's).
  std::vector<std::string> origines;
  bool origineAdmise(const std::string& o) const {
    for (const auto& a : origines)
      if (a == o) return true;
    return false;
  }
  bool https = false;
  std::int64_t dureeSessionMs = 30LL * 24 * 3600 * 1000;
  std::int64_t validiteInvitationMs = 7LL * 24 * 3600 * 1000;
  std::size_t limiteDocuments = 20u * 1024 * 1024;
  std::size_t limiteOrdinaire = 1024u * 1024;
  std::size_t limiteImports = 20u * 1024 * 1024;  // an uploaded file to analyse
  // What one organisation may store: documents (not deleted) and bytes of their content.
  std::int64_t quotaDocuments = 20000;
  std::int64_t quotaOctets = 1LL << 30;
  // Free attempts per client address within 15 minutes, before growing waits.
  std::int64_t connexionsLibresParClient = 30;
  std::int64_t comptesLibresParClient = 10;  // sign-ups and invitations accepted with a new account
  // How old the market reference prices served may be before they are computed again.
  std::int64_t intervalleReferencesMs = 300000;
  // The reverse proxy's address: its requests name the client in X-Forwarded-For.
  std::optional<std::string> mandataire;
};

struct Appelant {
  std::string utilisateurId, nom, email;
  std::string organisationId, role;  // empty when the route needs no organisation
  std::string jetonHash;
};

enum class Acces {
  publique,    // no session looked at
  facultatif,  // the session is read when there is one
  session,     // a valid session, with or without an organisation
  membre,      // a valid session and a current organisation the caller belongs to
  admin,       // same, with the role `admin`
};

struct Appel {
  const httplib::Request& req;
  httplib::Response& res;
  Connexion& db;
  const Reglages& reglages;
  FileEcritures& ecritures;  // grouped commits for document writes
  Base& base;                // for answers written after the handler returns (streamed)
  std::optional<Appelant> appelant;

  const Appelant& qui() const { return *appelant; }
  // The client's address: the peer, or the one the configured reverse proxy names.
  std::string adresseClient() const;
  void json(int statut, const nlohmann::json& corps);
  void jsonBrut(int statut, std::string corps);  // already JSON text
  void vide();                                   // 204
  // Gives the session token as an HttpOnly cookie (Secure under HTTPS).
  void poserCookieSession(const std::string& jeton);
  void effacerCookieSession();
};

// The session token of a request: the Bearer header first, else the cookie.
std::optional<std::string> jetonDeRequete(const httplib::Request& req);

}  // namespace ovrelia::service

/*
 * Sets up the HTTP server. configurerServeur sets transport limits, the error, pre-routing and
 * preflight handlers, then lets each route group register through a short-lived Routeur.
 * Routeur::envelopper wraps every route handler: it adds CORS and no-store headers, checks the
 * route's own body limit, borrows a database connection, and authenticates the caller from a
 * bearer token or session cookie. It then resolves the caller's organisation and role as the
 * route's Acces level requires, and turns any exception into a JSON body of the form {code,
 * champ}. Appel helpers then write JSON answers, empty 204 answers and session cookies.
 */
#include <algorithm>
#include <iostream>

#include "auth/jetons.hpp"
#include "auth/mots_de_passe.hpp"
#include "auth/temps.hpp"
#include "catalogue/routes_catalogue.hpp"
#include "http/compression.hpp"
#include "http/erreur_api.hpp"
#include "http/garde_requete.hpp"
#include "http/portier.hpp"
#include "http/routes.hpp"
#include "store/base.hpp"
#include "store/depot.hpp"

namespace ovrelia::service {
namespace {

// Cookie name shared by jetonDeRequete, which reads it, and the two cookie helpers, which write
// it.
constexpr const char* nomCookie = "ovrelia_session";

// With no configured origins, no CORS header is added at all. Vary: Origin goes on every answer
// once origins exist, so caches keep per-origin answers apart. The allow headers are set only for
// an admitted origin and never twice, because the error handler can run after a handler already
// set them.
void ajouterCors(const Reglages& r, const httplib::Request& req, httplib::Response& res) {
  if (r.origines.empty()) return;
  if (!res.has_header("Vary")) res.set_header("Vary", "Origin");
  const std::string origine = req.get_header_value("Origin");
  if (!r.origineAdmise(origine) || res.has_header("Access-Control-Allow-Origin")) return;
  res.set_header("Access-Control-Allow-Origin", origine);
  res.set_header("Access-Control-Allow-Credentials", "true");
}

// The body is {"code": ...}, plus "champ" when the error names an input field.
void ecrireErreur(httplib::Response& res, const ErreurApi& e) {
  nlohmann::json corps = {{"code", e.code}};
  if (e.champ) corps["champ"] = *e.champ;
  res.status = e.statut;
  res.set_content(corps.dump(), "application/json");
}

// The token comes from the header or the cookie and is hashed, then looked up as a session live at
// the current time. A missing token or no session yields no caller. A session without an
// organisation leaves organisationId empty for resoudreOrganisation.
std::optional<Appelant> authentifier(Connexion& db, const httplib::Request& req) {
  auto jeton = jetonDeRequete(req);
  if (!jeton) return std::nullopt;
  Appelant a;
  a.jetonHash = empreinteJeton(*jeton);
  auto s = depot::session(db, a.jetonHash, maintenantMs());
  if (!s) return std::nullopt;
  a.utilisateurId = s->utilisateurId;
  a.nom = s->nom;
  a.email = s->email;
  if (s->organisationId && s->role) {
    a.organisationId = *s->organisationId;
    a.role = *s->role;
  }
  return a;
}

// The session's organisation is gone (the caller left it or was removed):
// carry on in another one the caller belongs to, if any.
void resoudreOrganisation(Connexion& db, Appelant& a) {
  // Falls back to the first membership returned and writes it onto the session, so later calls
  // skip this step. With no membership left, the caller gets 403 sans_organisation.
  if (!a.organisationId.empty()) return;
  auto liste = depot::adhesions(db, a.utilisateurId);
  if (liste.empty()) throw ErreurApi{403, "sans_organisation", std::nullopt};
  a.organisationId = liste.front().organisationId;
  a.role = liste.front().role;
  depot::changerOrganisationSession(db, a.jetonHash, a.organisationId);
}

// Generic codes for statuses the HTTP library sets by itself; any status not listed reads as
// interne.
const char* codeDuStatut(int statut) {
  switch (statut) {
    case 400: return "demande_invalide";
    case 401: return "non_connecte";
    case 403: return "interdit";
    case 404: return "introuvable";
    case 405: return "methode_interdite";
    case 408: return "delai_depasse";
    case 413: return "trop_volumineux";
    case 414: return "adresse_trop_longue";
    default: return "interne";
  }
}

}  // namespace

std::optional<std::string> jetonDeRequete(const httplib::Request& req) {
  const std::string autorisation = req.get_header_value("Authorization");
  // The Bearer header wins over the cookie; a "Bearer " header with nothing after it falls through
  // to the cookie.
  if (autorisation.rfind("Bearer ", 0) == 0) {
    std::string j = autorisation.substr(7);
    if (!j.empty()) return j;
  }
  const std::string cookies = req.get_header_value("Cookie");
  const std::string cle = std::string(nomCookie) + "=";
  std::size_t pos = 0;
  // Walks ';'-separated pairs, skipping leading spaces. Example: for "a=1; ovrelia_session=abc",
  // the pair "a=1" fails and the second pair yields "abc". A pair with an empty value keeps the
  // search going.
  while (pos < cookies.size()) {
    auto fin = cookies.find(';', pos);
    if (fin == std::string::npos) fin = cookies.size();
    auto debut = cookies.find_first_not_of(' ', pos);
    if (debut < fin && cookies.compare(debut, cle.size(), cle) == 0) {
      std::string j = cookies.substr(debut + cle.size(), fin - debut - cle.size());
      if (!j.empty()) return j;
    }
    pos = fin + 1;
  }
  return std::nullopt;
}

void Appel::json(int statut, const nlohmann::json& corps) {
  res.status = statut;
  // The replace handler swaps invalid UTF-8 for a replacement character instead of throwing while
  // dumping.
  poserCorpsJson(req, res, corps.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Appel::jsonBrut(int statut, std::string corps) {
  res.status = statut;
  poserCorpsJson(req, res, std::move(corps));
}

void Appel::vide() { res.status = 204; }

std::string Appel::adresseClient() const {
  // X-Forwarded-For is read only when the peer is the configured proxy; any other peer's own
  // address is used as is.
  if (!reglages.mandataire || req.remote_addr != *reglages.mandataire) return req.remote_addr;
  // The proxy appends the peer it saw: the last entry is the only one it vouches for.
  std::string liste = req.get_header_value("X-Forwarded-For");
  auto virgule = liste.rfind(',');
  std::string dernier = virgule == std::string::npos ? liste : liste.substr(virgule + 1);
  auto debut = dernier.find_first_not_of(' ');
  if (debut == std::string::npos) return req.remote_addr;
  dernier = dernier.substr(debut, dernier.find_last_not_of(' ') - debut + 1);
  return dernier.size() <= 64 ? dernier : req.remote_addr;
}

void Appel::poserCookieSession(const std::string& jeton) {
  std::string c = std::string(nomCookie) + "=" + jeton +
                  "; Path=/; Max-Age=" + std::to_string(reglages.dureeSessionMs / 1000) + "; HttpOnly; SameSite=Lax";
  if (reglages.https) c += "; Secure";
  res.set_header("Set-Cookie", c);
}

void Appel::effacerCookieSession() {
  // Uses the same attributes as the session cookie, with an empty value and Max-Age=0.
  std::string c = std::string(nomCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax";
  if (reglages.https) c += "; Secure";
  res.set_header("Set-Cookie", c);
}

httplib::Server::Handler Routeur::envelopper(Acces acces, std::size_t limite, Traitement t) {
  // The router itself is short-lived: the handler keeps only what outlives it.
  return [&base = base_, &ecritures = ecritures_, &reglages = reglages_, acces, limite, t = std::move(t)](
             const httplib::Request& req, httplib::Response& res) {
    ajouterCors(reglages, req, res);
    res.set_header("Cache-Control", "no-store");
    try {
      // Checked against this route's own limit, which can be below the server-wide payload maximum
      // set in configurerServeur.
      if (req.body.size() > limite) throw ErreurApi{413, "trop_volumineux", std::nullopt};
      auto pret = base.emprunter();
      Appel a{req, res, *pret, reglages, ecritures, base, std::nullopt};
      if (acces != Acces::publique) {
        a.appelant = authentifier(*pret, req);
        // A facultatif route goes on without a caller. For membre and admin routes this throw
        // ensures appelant is set before it is dereferenced below.
        if (!a.appelant && acces != Acces::facultatif) throw ErreurApi{401, "non_connecte", std::nullopt};
        if (acces == Acces::membre || acces == Acces::admin) resoudreOrganisation(*pret, *a.appelant);
        // The role is checked after resoudreOrganisation, so it is the role in whichever
        // organisation the session now points at.
        if (acces == Acces::admin && a.appelant->role != "admin") throw ErreurApi{403, "reserve_admin", std::nullopt};
      }
      t(a);
    } catch (const ErreurApi& e) {
      ecrireErreur(res, e);
    } catch (const HachageSature&) {
      res.set_header("Retry-After", "1");
      ecrireErreur(res, {503, "occupe", std::nullopt});
    } catch (const nlohmann::json::exception&) {
      // Any JSON library exception, such as reading a field of the wrong type, becomes the
      // standard invalid-request error.
      ecrireErreur(res, demandeInvalide());
    } catch (const std::exception& e) {
      // The message names the failing statement, never a value sent by the client.
      std::cerr << "ovrelia-service : erreur interne sur " << req.method << " : " << e.what() << std::endl;
      ecrireErreur(res, {500, "interne", std::nullopt});
    }
  };
}

void Routeur::get(const std::string& motif, Acces acces, Traitement t) {
  serveur_.Get(motif, envelopper(acces, reglages_.limiteOrdinaire, std::move(t)));
}
void Routeur::post(const std::string& motif, Acces acces, Traitement t, bool gros) {
  // gros selects the document limit instead of the ordinary one.
  serveur_.Post(motif, envelopper(acces, gros ? reglages_.limiteDocuments : reglages_.limiteOrdinaire, std::move(t)));
}
void Routeur::put(const std::string& motif, Acces acces, Traitement t, bool gros) {
  serveur_.Put(motif, envelopper(acces, gros ? reglages_.limiteDocuments : reglages_.limiteOrdinaire, std::move(t)));
}
void Routeur::televersement(const std::string& motif, Acces acces, Traitement t) {
  // Upload routes are POSTs held to the import limit.
  serveur_.Post(motif, envelopper(acces, reglages_.limiteImports, std::move(t)));
}
void Routeur::del(const std::string& motif, Acces acces, Traitement t) {
  serveur_.Delete(motif, envelopper(acces, reglages_.limiteOrdinaire, std::move(t)));
}

void configurerServeur(httplib::Server& serveur, Base& base, FileEcritures& ecritures, const Reglages& reglages,
                       ServiceImports* imports) {
  // The largest body any route takes; smaller routes check their own limit.
  serveur.set_payload_max_length(std::max(reglages.limiteDocuments, reglages.limiteImports));
  // Headers and body leave in separate writes: without this, Nagle's algorithm
  // holds the body until the client's delayed ACK, 40 ms per answer.
  serveur.set_tcp_nodelay(true);
  // Keep-alive allows up to 1000 requests per connection and closes idle connections after 5 s.
  // Reads and writes time out after 30 s.
  serveur.set_keep_alive_max_count(1000);
  serveur.set_keep_alive_timeout(5);
  serveur.set_read_timeout(30);
  serveur.set_write_timeout(30);

  serveur.set_error_handler(
      httplib::Server::HandlerWithResponse([&reglages](const httplib::Request& req, httplib::Response& res) {
        ajouterCors(reglages, req, res);
        // A body that is already present means a handler wrote its own error, so it is left
        // untouched.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        ecrireErreur(res, {res.status, codeDuStatut(res.status), std::nullopt});
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Exceptions that escape outside the route wrappers get a bare 500 body.
  serveur.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    ecrireErreur(res, {500, "interne", std::nullopt});
  });

  // Only a ServeurGarde server gets the per-method, per-path body limit; on any other server the
  // cast yields null and this step is skipped.
  if (auto* garde = dynamic_cast<ServeurGarde*>(&serveur))
    garde->limiterCorps([&reglages](const std::string& methode, const std::string& chemin) {
      return limiteDuCorps(reglages, methode, chemin);
    });

  // Refusals decided on the head: the body is left unread and the connection closed.
  serveur.set_pre_routing_handler([&reglages](const httplib::Request& req, httplib::Response& res) {
    auto refus = refusAvantCorps(reglages, req);
    if (!refus) return httplib::Server::HandlerResponse::Unhandled;
    ajouterCors(reglages, req, res);
    ecrireErreur(res, *refus);
    res.set_header("Connection", "close");
    ServeurGarde::fermerApresReponse();
    return httplib::Server::HandlerResponse::Handled;
  });

  // Preflight: only the configured page origin is told it may call.
  serveur.Options(R"(.*)", [&reglages](const httplib::Request& req, httplib::Response& res) {
    // A disallowed origin gets 403 and no CORS headers. An allowed origin learns the methods and
    // headers the API uses, cached for 600 s.
    if (!reglages.origineAdmise(req.get_header_value("Origin"))) {
      ecrireErreur(res, {403, "origine_refusee", std::nullopt});
      return;
    }
    ajouterCors(reglages, req, res);
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "authorization, content-type");
    res.set_header("Access-Control-Max-Age", "600");
    res.status = 204;
  });

  // Routes are registered after all the handlers above. The Routeur lives only during
  // registration, which is why envelopper captures references to the objects it points at.
  Routeur r(serveur, base, ecritures, reglages);
  routesComptes(r);
  routesMembres(r);
  routesDocuments(r);
  routesCatalogue(r, base);
  routesImports(r, imports);
}

}  // namespace ovrelia::service

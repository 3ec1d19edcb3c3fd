// Who may call what: every endpoint against admin, chiffreur, lecteur, an admin
// of another organisation, and nobody signed in.
#include <gtest/gtest.h>

#include <functional>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

// One row of the matrix: the request to send and, per caller, the status it must get.
struct Ligne {
  std::string methode;
  std::string chemin;  // {cle} becomes a per-caller key
  std::optional<std::string> corps;
  // Expected status for: anonyme, autre, lecteur, chiffreur, admin (the order
  // in which callers are tried: the admin's change comes last).
  std::array<int, 5> attendu;
};

// Sets up an admin, a chiffreur and a lecteur in one organisation, plus "autre", the admin of a
// separate organisation. Every row is sent by each of the five callers in turn, against the one
// shared service.
TEST(Roles, MatriceDesDroits) {
  Client c(servicePartage().port());
  Compte admin = inscrire(c, "matrice");
  Compte chiffreur = inviterNouveau(c, admin, "chiffreur");
  Compte lecteur = inviterNouveau(c, admin, "lecteur");
  Compte autre = inscrire(c, "etranger");
  // A pending invitation whose id and token feed the two invitation rows. Reading it by token
  // answers 200 even to a caller with no session.
  auto inv = c.post("/invitations", {{"email", emailUnique("attente")}, {"role", "lecteur"}}, admin.jeton);
  std::string invitationId = inv.corps["id"];
  std::string jetonInvitation = inv.corps["jeton"];

  // {email} is replaced per caller by a fresh address, so the two POST /invitations that succeed
  // (autre's and the admin's) never reuse an address.
  const std::string nouveauMembre = R"({"email":"{email}","role":"lecteur"})";
  // Outsiders get 404 on this organisation's member, invitation and switch rows, while members
  // lacking the role get 403. The admin's PUT gives the lecteur the role it already has, so the
  // rows after it still see a lecteur.
  const std::vector<Ligne> lignes = {
      {"GET", "/auth/moi", {}, {401, 200, 200, 200, 200}},
      {"POST",
       "/auth/organisation",
       R"({"organisationId":")" + admin.organisationId + "\"}",
       {401, 404, 204, 204, 204}},
      {"GET", "/membres", {}, {401, 200, 200, 200, 200}},
      {"PUT", "/membres/" + lecteur.utilisateurId, R"({"role":"lecteur"})", {401, 404, 403, 403, 204}},
      {"DELETE", "/membres/inconnu", {}, {401, 404, 403, 403, 404}},
      {"POST", "/invitations", nouveauMembre, {401, 201, 403, 403, 201}},
      {"GET", "/invitations/" + jetonInvitation, {}, {200, 200, 200, 200, 200}},
      {"DELETE", "/invitations/" + invitationId, {}, {401, 404, 403, 403, 204}},
      {"GET", "/organisation", {}, {401, 200, 200, 200, 200}},
      {"PUT", "/organisation/partage", R"({"partage":true})", {401, 204, 403, 403, 204}},
      {"GET", "/documents", {}, {401, 200, 200, 200, 200}},
      {"GET", "/documents?depuis=0", {}, {401, 200, 200, 200, 200}},
      {"PUT", "/documents/metre/{cle}", R"({"version":0,"contenu":{}})", {401, 200, 403, 200, 200}},
      {"GET", "/ia", {}, {200, 200, 200, 200, 200}},
      // Without an AI provider: no analysis offered, no job to find.
      {"POST", "/imports", "{}", {401, 503, 503, 503, 503}},
      {"GET", "/imports/x", {}, {401, 404, 404, 404, 404}},
      {"POST", "/ouvrages/composer", "{}", {401, 503, 503, 503, 503}},
      {"GET", "/rattachements", {}, {401, 200, 200, 200, 200}},
      {"GET", "/rattachements/candidats?ressourceId=r", {}, {401, 404, 404, 404, 404}},
      {"GET", "/rattachements/propositions", {}, {401, 200, 200, 200, 200}},
      {"PUT", "/rattachements/r", R"({"ressourceRefId":"x","facteurUnite":"1"})", {401, 404, 403, 404, 404}},
      {"DELETE", "/rattachements/r", {}, {401, 204, 403, 204, 204}},
      {"GET", "/catalogue/universel?q=ciment", {}, {401, 200, 200, 200, 200}},
  };
  // The order must match the attendu arrays; anonyme has no account and so sends no token.
  const std::array<std::pair<const char*, const Compte*>, 5> appelants = {
      {{"anonyme", nullptr}, {"autre", &autre}, {"lecteur", &lecteur}, {"chiffreur", &chiffreur}, {"admin", &admin}}};

  for (const auto& l : lignes) {
    for (std::size_t i = 0; i < appelants.size(); ++i) {
      auto [nom, compte] = appelants[i];
      std::string chemin = l.chemin, corps = l.corps.value_or("");
      // 5 and 7 are the lengths of "{cle}" and "{email}". Each caller gets its own key: the
      // chiffreur's PUT goes to /documents/metre/chiffreur.
      if (auto p = chemin.find("{cle}"); p != std::string::npos) chemin.replace(p, 5, nom);
      if (auto p = corps.find("{email}"); p != std::string::npos) corps.replace(p, 7, emailUnique(nom));
      // A row without a body sends none at all (nullopt), not an empty body.
      auto r = c.appeler(l.methode, chemin, l.corps ? std::optional(corps) : std::nullopt, compte ? compte->jeton : "");
      EXPECT_EQ(r.statut, l.attendu[i]) << l.methode << " " << l.chemin << " par " << nom << " : " << r.brut;
      // Every refusal must carry a JSON error code, not just a status.
      if (r.statut >= 400) {
        EXPECT_FALSE(r.code().empty()) << l.methode << " " << l.chemin << " par " << nom;
      }
    }
  }

  // The refused calls changed nothing in the organisation.
  auto membres = c.get("/membres", admin.jeton);
  // Admin, chiffreur and lecteur: the invitations made by the POST rows are still pending, and
  // autre's went to its own organisation.
  EXPECT_EQ(membres.corps["membres"].size(), 3u);
  auto docs = c.get("/documents", admin.jeton);
  EXPECT_EQ(docs.corps["documents"].size(), 2u);  // the chiffreur's and the admin's
}

}  // namespace
}  // namespace ovrelia::essais

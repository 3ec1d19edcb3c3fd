// Organisations, members, invitations and the price-sharing consent.
#include <gtest/gtest.h>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

// Returns the "membres" entry whose "utilisateurId" matches, or a null json when none does.
// Indexing that null temporary with ["role"] yields null, so a missing member fails the comparison
// instead of throwing.
json membreDe(const Reponse& liste, const std::string& utilisateurId) {
  for (const auto& m : liste.corps["membres"])
    if (m["utilisateurId"] == utilisateurId) return m;
  return nullptr;
}

TEST(Organisations, ChangerDOrganisationEtRetomberSurUneAutreApresUnRetrait) {
  Client c(servicePartage().port());
  Compte awa = inscrire(c, "awa");
  Compte binta = inscrire(c, "binta");
  // Binta invites Awa, who accepts while signed in: she lands in Binta's organisation.
  auto inv = c.post("/invitations", {{"email", awa.email}, {"role", "chiffreur"}}, binta.jeton);
  ASSERT_EQ(inv.statut, 201);
  auto acc = c.post("/invitations/" + inv.corps["jeton"].get<std::string>() + "/accepter", json::object(), awa.jeton);
  ASSERT_EQ(acc.statut, 200) << acc.brut;
  // Accepting with a session answers 200 without a token; the caller keeps the session it had.
  EXPECT_FALSE(acc.corps.contains("jeton"));

  auto moi = c.get("/auth/moi", awa.jeton);
  EXPECT_EQ(moi.corps["organisation"]["organisationId"], binta.organisationId);
  EXPECT_EQ(moi.corps["organisation"]["role"], "chiffreur");
  // Membership is added, not moved: the invitee now belongs to its own organisation and to the
  // inviter's.
  EXPECT_EQ(moi.corps["organisations"].size(), 2u);

  // Switching back to the invitee's own organisation answers 204 and restores the "admin" role it
  // has there.
  EXPECT_EQ(c.post("/auth/organisation", {{"organisationId", awa.organisationId}}, awa.jeton).statut, 204);
  moi = c.get("/auth/moi", awa.jeton);
  EXPECT_EQ(moi.corps["organisation"]["organisationId"], awa.organisationId);
  EXPECT_EQ(moi.corps["organisation"]["role"], "admin");

  // An organisation one does not belong to cannot be entered, even knowing its id.
  Compte autre = inscrire(c, "autre");
  // Even though the target organisation exists, a non-member gets 404 "organisation_inconnue".
  auto refus = c.post("/auth/organisation", {{"organisationId", autre.organisationId}}, awa.jeton);
  EXPECT_EQ(refus.statut, 404);
  EXPECT_EQ(refus.code(), "organisation_inconnue");
  // A body without "organisationId" is rejected, with "champ" naming the missing field.
  EXPECT_EQ(c.post("/auth/organisation", {{"organisation", 1}}, awa.jeton).corps.value("champ", ""), "organisationId");

  // Back in Binta's organisation, Awa is removed: her session goes on in her own.
  ASSERT_EQ(c.post("/auth/organisation", {{"organisationId", binta.organisationId}}, awa.jeton).statut, 204);
  // Removed while that organisation is current, the session falls back to the remaining
  // organisation instead of ending, so "/auth/moi" still answers 200.
  ASSERT_EQ(c.del("/membres/" + awa.utilisateurId, binta.jeton).statut, 204);
  moi = c.get("/auth/moi", awa.jeton);
  ASSERT_EQ(moi.statut, 200);
  EXPECT_EQ(moi.corps["organisation"]["organisationId"], awa.organisationId);
  EXPECT_EQ(moi.corps["organisations"].size(), 1u);
}

TEST(Membres, RolesRetraitsEtDernierAdministrateur) {
  Client c(servicePartage().port());
  Compte admin = inscrire(c, "chef");
  Compte chiffreur = inviterNouveau(c, admin, "chiffreur");
  Compte lecteur = inviterNouveau(c, admin, "lecteur");

  auto liste = c.get("/membres", chiffreur.jeton);
  ASSERT_EQ(liste.statut, 200);
  // After the two invitations the organisation lists three members, and a "chiffreur" may read the
  // list with each member's role and email.
  ASSERT_EQ(liste.corps["membres"].size(), 3u);
  EXPECT_EQ(membreDe(liste, lecteur.utilisateurId)["role"], "lecteur");
  EXPECT_EQ(membreDe(liste, lecteur.utilisateurId)["email"], lecteur.email);

  // The only admin can neither step down nor leave.
  auto seul = c.put("/membres/" + admin.utilisateurId, {{"role", "chiffreur"}}, admin.jeton);
  EXPECT_EQ(seul.statut, 409);
  EXPECT_EQ(seul.code(), "dernier_admin");
  EXPECT_EQ(c.del("/membres/" + admin.utilisateurId, admin.jeton).code(), "dernier_admin");

  // An unknown role is reported on field "role", and an unknown member id gives "membre_inconnu".
  // A non-admin who tries to grant a role gets "reserve_admin".
  EXPECT_EQ(c.put("/membres/" + lecteur.utilisateurId, {{"role", "chef"}}, admin.jeton).corps.value("champ", ""),
            "role");
  EXPECT_EQ(c.put("/membres/inconnu", {{"role", "lecteur"}}, admin.jeton).code(), "membre_inconnu");
  EXPECT_EQ(c.put("/membres/" + lecteur.utilisateurId, {{"role", "admin"}}, chiffreur.jeton).code(), "reserve_admin");

  // With a second admin, the first may step down; the second is then the last one.
  ASSERT_EQ(c.put("/membres/" + chiffreur.utilisateurId, {{"role", "admin"}}, admin.jeton).statut, 204);
  ASSERT_EQ(c.put("/membres/" + admin.utilisateurId, {{"role", "lecteur"}}, admin.jeton).statut, 204);
  EXPECT_EQ(c.get("/auth/moi", admin.jeton).corps["organisation"]["role"], "lecteur");
  // Now the only admin, the promoted member cannot leave.
  EXPECT_EQ(c.del("/membres/" + chiffreur.utilisateurId, chiffreur.jeton).code(), "dernier_admin");

  // Anyone may leave; only an admin removes someone else.
  EXPECT_EQ(c.del("/membres/" + lecteur.utilisateurId, admin.jeton).code(), "reserve_admin");
  EXPECT_EQ(c.del("/membres/" + lecteur.utilisateurId, lecteur.jeton).statut, 204);
  // An admin may remove another member, including the one who demoted itself, which leaves one
  // member.
  EXPECT_EQ(c.del("/membres/" + admin.utilisateurId, chiffreur.jeton).statut, 204);
  liste = c.get("/membres", chiffreur.jeton);
  ASSERT_EQ(liste.corps["membres"].size(), 1u);
  // Removed from their only organisation, a member is left without one.
  auto sans = c.get("/auth/moi", lecteur.jeton);
  // With no organisation left, the session gets 403 "sans_organisation", and signing in again with
  // the right password is refused with the same code.
  EXPECT_EQ(sans.statut, 403);
  EXPECT_EQ(sans.code(), "sans_organisation");
  EXPECT_EQ(c.post("/auth/connexion", {{"email", lecteur.email}, {"motDePasse", lecteur.motDePasse}}).code(),
            "sans_organisation");
}

TEST(Invitations, ValideUtiliseeExpireeAutreAdresseEtCompteExistant) {
  Client c(servicePartage().port());
  Compte admin = inscrire(c, "hote");
  std::string email = emailUnique("nouveau");
  // Invites an address with no account yet. The response carries both the link token and the
  // invitation id, used below for viewing and for cancelling.
  auto inv = c.post("/invitations", {{"email", email}, {"role", "lecteur"}}, admin.jeton);
  ASSERT_EQ(inv.statut, 201);
  std::string jeton = inv.corps["jeton"];

  // Viewing by token needs no session; the view shows the organisation name, the address, the role
  // and the state.
  auto vue = c.get("/invitations/" + jeton);
  ASSERT_EQ(vue.statut, 200);
  EXPECT_EQ(vue.corps["organisation"], "BTP hote");
  EXPECT_EQ(vue.corps["email"], email);
  EXPECT_EQ(vue.corps["role"], "lecteur");
  EXPECT_EQ(vue.corps["etat"], "valide");
  EXPECT_EQ(vue.corps["compteExistant"], false);

  // Pending invitations are listed for the admin, with their expiry.
  auto liste = c.get("/membres", admin.jeton);
  ASSERT_EQ(liste.corps["invitations"].size(), 1u);
  EXPECT_EQ(liste.corps["invitations"][0]["id"], inv.corps["id"]);
  // The expiry is returned as a timestamp string of fixed length 24.
  EXPECT_EQ(liste.corps["invitations"][0]["expireLe"].get<std::string>().size(), 24u);

  // Someone signed in with another address cannot take it.
  Compte intrus = inscrire(c, "intrus");
  EXPECT_EQ(c.post("/invitations/" + jeton + "/accepter", json::object(), intrus.jeton).code(), "autre_adresse");

  // A new account needs a name and a long enough password.
  auto sansNom = c.post("/invitations/" + jeton + "/accepter", json::object());
  EXPECT_EQ(sansNom.corps.value("champ", ""), "nom");
  auto court = c.post("/invitations/" + jeton + "/accepter", {{"nom", "Fanta"}, {"motDePasse", "court"}});
  EXPECT_EQ(court.corps.value("champ", ""), "motDePasse");

  // Answered 201 with a new session token; the name comes back trimmed of its surrounding spaces.
  auto acc = c.post("/invitations/" + jeton + "/accepter", {{"nom", " Fanta "}, {"motDePasse", "sable-rouge-42"}});
  ASSERT_EQ(acc.statut, 201) << acc.brut;
  auto moi = c.get("/auth/moi", acc.corps["jeton"]);
  EXPECT_EQ(moi.corps["utilisateur"]["nom"], "Fanta");
  EXPECT_EQ(moi.corps["organisation"]["organisationId"], admin.organisationId);
  EXPECT_EQ(moi.corps["organisation"]["role"], "lecteur");

  // Single use.
  EXPECT_EQ(c.get("/invitations/" + jeton).corps["etat"], "acceptee");
  auto encore = c.post("/invitations/" + jeton + "/accepter", {{"nom", "Fanta"}, {"motDePasse", "sable-rouge-42"}});
  EXPECT_EQ(encore.statut, 409);
  EXPECT_EQ(encore.code(), "invitation_acceptee");
  EXPECT_TRUE(c.get("/membres", admin.jeton).corps["invitations"].empty());
  EXPECT_EQ(c.post("/invitations", {{"email", email}, {"role", "chiffreur"}}, admin.jeton).code(), "deja_membre");

  // An address that already has an account must sign in to accept.
  auto inv2 = c.post("/invitations", {{"email", intrus.email}, {"role", "chiffreur"}}, admin.jeton);
  std::string jeton2 = inv2.corps["jeton"];
  EXPECT_EQ(c.get("/invitations/" + jeton2).corps["compteExistant"], true);
  EXPECT_EQ(c.post("/invitations/" + jeton2 + "/accepter", {{"nom", "X"}, {"motDePasse", "sable-rouge-42"}}).code(),
            "connexion_requise");
  EXPECT_EQ(c.post("/invitations/" + jeton2 + "/accepter", json::object(), intrus.jeton).statut, 200);

  // Cancelled and unknown links.
  auto inv3 = c.post("/invitations", {{"email", emailUnique("annule")}, {"role", "lecteur"}}, admin.jeton);
  // Cancelling by id removes the link: its token then answers "invitation_inconnue", and so does a
  // second cancel.
  EXPECT_EQ(c.del("/invitations/" + inv3.corps["id"].get<std::string>(), admin.jeton).statut, 204);
  EXPECT_EQ(c.get("/invitations/" + inv3.corps["jeton"].get<std::string>()).code(), "invitation_inconnue");
  EXPECT_EQ(c.del("/invitations/" + inv3.corps["id"].get<std::string>(), admin.jeton).code(), "invitation_inconnue");
  // A token that was never issued answers 404.
  EXPECT_EQ(c.get("/invitations/pas-un-jeton").statut, 404);

  // A malformed address is named on field "email", and an unknown role on field "role".
  EXPECT_EQ(
      c.post("/invitations", {{"email", "pas une adresse"}, {"role", "lecteur"}}, admin.jeton).corps.value("champ", ""),
      "email");
  EXPECT_EQ(
      c.post("/invitations", {{"email", emailUnique("x")}, {"role", "patron"}}, admin.jeton).corps.value("champ", ""),
      "role");
}

TEST(Invitations, ExpireeNePeutPlusServir) {
  // A service whose invitations last zero seconds: every link is born expired.
  Service s(nouvelleBase(), {"--validite-invitation", "0"});
  Client c(s.port());
  Compte admin = inscrire(c, "presse");
  auto inv = c.post("/invitations", {{"email", emailUnique("tard")}, {"role", "chiffreur"}}, admin.jeton);
  ASSERT_EQ(inv.statut, 201);
  std::string jeton = inv.corps["jeton"];
  // The link reads "expiree" right after creation. Accepting it gives 410 "invitation_expiree",
  // and it is not listed among the pending invitations.
  EXPECT_EQ(c.get("/invitations/" + jeton).corps["etat"], "expiree");
  auto acc = c.post("/invitations/" + jeton + "/accepter", {{"nom", "Tard"}, {"motDePasse", "sable-rouge-42"}});
  EXPECT_EQ(acc.statut, 410);
  EXPECT_EQ(acc.code(), "invitation_expiree");
  EXPECT_TRUE(c.get("/membres", admin.jeton).corps["invitations"].empty());
}

TEST(Organisation, PartageDesPrix) {
  Client c(servicePartage().port());
  Compte admin = inscrire(c, "partage");
  Compte chiffreur = inviterNouveau(c, admin, "chiffreur");

  // Any member may read the setting. By default sharing is off and "partageAccordeLe" is absent
  // rather than null.
  auto lu = c.get("/organisation", chiffreur.jeton);
  ASSERT_EQ(lu.statut, 200);
  EXPECT_EQ(lu.corps["partageDonnees"], false);
  EXPECT_FALSE(lu.corps.contains("partageAccordeLe"));

  // Only an admin may change the setting, and the value must be a boolean: "oui" is named on field
  // "partage".
  EXPECT_EQ(c.put("/organisation/partage", {{"partage", true}}, chiffreur.jeton).code(), "reserve_admin");
  EXPECT_EQ(c.put("/organisation/partage", {{"partage", "oui"}}, admin.jeton).corps.value("champ", ""), "partage");

  ASSERT_EQ(c.put("/organisation/partage", {{"partage", true}}, admin.jeton).statut, 204);
  lu = c.get("/organisation", chiffreur.jeton);
  EXPECT_EQ(lu.corps["partageDonnees"], true);
  // Turning sharing on records a 24-character consent timestamp.
  std::string accorde = lu.corps["partageAccordeLe"];
  EXPECT_EQ(accorde.size(), 24u);
  // Saying yes again keeps the date the consent was first given.
  ASSERT_EQ(c.put("/organisation/partage", {{"partage", true}}, admin.jeton).statut, 204);
  EXPECT_EQ(c.get("/organisation", admin.jeton).corps["partageAccordeLe"], accorde);

  // Turning sharing off removes the timestamp field entirely.
  ASSERT_EQ(c.put("/organisation/partage", {{"partage", false}}, admin.jeton).statut, 204);
  lu = c.get("/organisation", admin.jeton);
  EXPECT_EQ(lu.corps["partageDonnees"], false);
  EXPECT_FALSE(lu.corps.contains("partageAccordeLe"));
}

}  // namespace
}  // namespace ovrelia::essais

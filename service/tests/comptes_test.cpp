// Sign-up, sign-in, the current user, sessions and their secrets.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

json inscriptionValide(const std::string& email) {
  return {{"nom", "Kouassi Yao"},
          {"email", email},
          {"motDePasse", "0123456789"},
          {"organisation", {{"nom", "Yao BTP"}, {"pays", "CI"}, {"devise", "XOF"}}}};
}

TEST(Comptes, InscriptionPuisConnexionDonnentUneSessionParJetonEtParCookie) {
  Client c(servicePartage().port());
  std::string email = emailUnique("kouassi");
  auto ins = c.post("/auth/inscription", inscriptionValide(email));
  ASSERT_EQ(ins.statut, 201) << ins.brut;
  std::string jeton = ins.corps["jeton"];
  EXPECT_GE(jeton.size(), 43u);  // 256 bits in base64url
  std::string cookie = ins.entete("Set-Cookie");
  EXPECT_NE(cookie.find("ovrelia_session=" + jeton), std::string::npos);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Lax"), std::string::npos);
  EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // plain HTTP here

  auto moi = c.get("/auth/moi", jeton);
  ASSERT_EQ(moi.statut, 200);
  EXPECT_EQ(moi.corps["utilisateur"]["email"], email);
  EXPECT_EQ(moi.corps["utilisateur"]["nom"], "Kouassi Yao");
  EXPECT_EQ(moi.corps["organisation"]["nom"], "Yao BTP");
  EXPECT_EQ(moi.corps["organisation"]["role"], "admin");
  ASSERT_EQ(moi.corps["organisations"].size(), 1u);
  EXPECT_EQ(moi.corps["organisations"][0], moi.corps["organisation"]);

  // The cookie alone authenticates, as in a browser.
  auto parCookie = c.appeler("GET", "/auth/moi", {}, "", {{"Cookie", "autre=1; ovrelia_session=" + jeton}});
  EXPECT_EQ(parCookie.statut, 200);

  // Addresses are compared without regard to case or surrounding blanks.
  std::string majuscules = email;
  for (auto& ch : majuscules) ch = static_cast<char>(toupper(ch));
  auto con = c.post("/auth/connexion", {{"email", "  " + majuscules + " "}, {"motDePasse", "0123456789"}});
  ASSERT_EQ(con.statut, 200) << con.brut;
  EXPECT_NE(con.corps["jeton"], jeton);
  EXPECT_EQ(c.get("/auth/moi", con.corps["jeton"]).statut, 200);

  auto pris = c.post("/auth/inscription", inscriptionValide(email));
  EXPECT_EQ(pris.statut, 409);
  EXPECT_EQ(pris.code(), "email_pris");

  auto faux = c.post("/auth/connexion", {{"email", email}, {"motDePasse", "pas le bon !"}});
  EXPECT_EQ(faux.statut, 401);
  EXPECT_EQ(faux.code(), "identifiants_invalides");
  auto inconnu = c.post("/auth/connexion", {{"email", emailUnique("personne")}, {"motDePasse", "0123456789"}});
  EXPECT_EQ(inconnu.code(), "identifiants_invalides");
}

TEST(Comptes, DeconnexionRevoqueLaSessionEtRienQuElle) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "sortie");
  std::string autre = c.post("/auth/connexion", {{"email", k.email}, {"motDePasse", k.motDePasse}}).corps["jeton"];

  auto sortie = c.appeler("POST", "/auth/deconnexion", {}, k.jeton);
  EXPECT_EQ(sortie.statut, 204);
  EXPECT_NE(sortie.entete("Set-Cookie").find("Max-Age=0"), std::string::npos);
  auto apres = c.get("/auth/moi", k.jeton);
  EXPECT_EQ(apres.statut, 401);
  EXPECT_EQ(apres.code(), "non_connecte");
  EXPECT_EQ(c.get("/auth/moi", autre).statut, 200);
  EXPECT_EQ(c.get("/auth/moi", "jeton-invente").statut, 401);
  EXPECT_EQ(c.get("/auth/moi").statut, 401);
}

TEST(Comptes, InscriptionRefuseeNommeLeChampEtNEcritRien) {
  Client c(servicePartage().port());
  struct Cas {
    const char* champ;
    json corps;
  };
  std::string email = emailUnique("refus");
  auto avec = [&](const json::json_pointer& p, json v) {
    json j = inscriptionValide(email);
    if (v.is_discarded()) j.at(p.parent_pointer()).erase(p.back());
    else j[p] = std::move(v);
    return j;
  };
  json absent(json::value_t::discarded);
  const std::vector<Cas> cas = {
      {"nom", avec("/nom"_json_pointer, "   ")},
      {"nom", avec("/nom"_json_pointer, absent)},
      {"email", avec("/email"_json_pointer, "sans-arobase.ci")},
      {"email", avec("/email"_json_pointer, 42)},
      {"motDePasse", avec("/motDePasse"_json_pointer, "012345678")},  // 9 characters
      {"organisation", avec("/organisation"_json_pointer, "Yao BTP")},
      {"organisation.nom", avec("/organisation/nom"_json_pointer, "")},
      // The user and the organisation are written together: a bad country or
      // currency, checked after the user's fields, must leave no user behind.
      {"organisation.pays", avec("/organisation/pays"_json_pointer, "ci")},
      {"organisation.pays", avec("/organisation/pays"_json_pointer, absent)},
      {"organisation.devise", avec("/organisation/devise"_json_pointer, "XO")},
  };
  for (const auto& k : cas) {
    auto r = c.post("/auth/inscription", k.corps);
    EXPECT_EQ(r.statut, 400) << k.corps.dump();
    EXPECT_EQ(r.code(), "demande_invalide");
    EXPECT_EQ(r.corps.value("champ", ""), k.champ) << k.corps.dump();
  }
  auto ok = c.post("/auth/inscription", inscriptionValide(email));
  EXPECT_EQ(ok.statut, 201) << ok.brut;
}

TEST(Comptes, TropDeTentativesBloqueLAdresseMemeAvecLeBonMotDePasse) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "tentatives");
  Compte voisin = inscrire(c, "voisin");
  for (int i = 0; i < 5; ++i) {
    auto r = c.post("/auth/connexion", {{"email", k.email}, {"motDePasse", "mauvais mot " + std::to_string(i)}});
    ASSERT_EQ(r.code(), "identifiants_invalides") << i;
  }
  auto bloque = c.post("/auth/connexion", {{"email", k.email}, {"motDePasse", k.motDePasse}});
  EXPECT_EQ(bloque.statut, 429);
  EXPECT_EQ(bloque.code(), "trop_de_tentatives");
  // Other addresses and existing sessions are not affected.
  EXPECT_EQ(c.post("/auth/connexion", {{"email", voisin.email}, {"motDePasse", voisin.motDePasse}}).statut, 200);
  EXPECT_EQ(c.get("/auth/moi", k.jeton).statut, 200);
}

std::string contenuFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Comptes, LaBaseNeGardeNiJetonNiMotDePasseEnClair) {
  if (surPostgres()) GTEST_SKIP() << "lecture directe du fichier SQLite";
  Service s(nouvelleBase());
  Client c(s.port());
  Compte k = inscrire(c, "secret");
  auto inv = c.post("/invitations", {{"email", emailUnique("invite")}, {"role", "lecteur"}}, k.jeton);
  ASSERT_EQ(inv.statut, 201);
  std::string jetonInvitation = inv.corps["jeton"];

  std::string chemin = s.base().substr(7);
  std::string octets = contenuFichier(chemin) + contenuFichier(chemin + "-wal");
  ASSERT_NE(octets.find(k.email), std::string::npos);  // the data is there…
  EXPECT_EQ(octets.find(k.jeton), std::string::npos);  // …but no secret in clear
  EXPECT_EQ(octets.find(jetonInvitation), std::string::npos);
  EXPECT_EQ(octets.find(k.motDePasse), std::string::npos);
  EXPECT_NE(octets.find("$argon2id$"), std::string::npos);
}

}  // namespace
}  // namespace ovrelia::essais

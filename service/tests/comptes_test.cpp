// Sign-up, sign-in, the current user, sessions and their secrets.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <latch>
#include <random>
#include <thread>

#include "prise.hpp"
#include "support.hpp"

namespace ovrelia::essais {
namespace {

json inscriptionValide(const std::string& email) {
  return {{"nom", "Kouassi Yao"},
          {"email", email},
          {"motDePasse", "sable-rouge-42"},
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
  auto con = c.post("/auth/connexion", {{"email", "  " + majuscules + " "}, {"motDePasse", "sable-rouge-42"}});
  ASSERT_EQ(con.statut, 200) << con.brut;
  EXPECT_NE(con.corps["jeton"], jeton);
  EXPECT_EQ(c.get("/auth/moi", con.corps["jeton"]).statut, 200);

  auto pris = c.post("/auth/inscription", inscriptionValide(email));
  EXPECT_EQ(pris.statut, 409);
  EXPECT_EQ(pris.code(), "email_pris");

  auto faux = c.post("/auth/connexion", {{"email", email}, {"motDePasse", "pas le bon !"}});
  EXPECT_EQ(faux.statut, 401);
  EXPECT_EQ(faux.code(), "identifiants_invalides");
  auto inconnu = c.post("/auth/connexion", {{"email", emailUnique("personne")}, {"motDePasse", "sable-rouge-42"}});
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

// Guesses sent all at once are counted before they are checked: only the free
// ones are checked; the right password is then slowed, and gets in after the
// short wait, not a quarter of an hour later.
TEST(Comptes, TentativesSimultaneesCompteesAvantVerificationPuisAttenteCroissante) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "tentatives");
  Compte voisin = inscrire(c, "voisin");
  std::vector<int> statuts(40);
  std::vector<std::thread> fils;
  for (int i = 0; i < 40; ++i)
    fils.emplace_back([&, i] {
      Client w(servicePartage().port());
      statuts[i] =
          w.post("/auth/connexion", {{"email", k.email}, {"motDePasse", "mauvais mot " + std::to_string(i)}}).statut;
    });
  for (auto& f : fils) f.join();
  int verifies = 0;
  for (int s : statuts) {
    EXPECT_TRUE(s == 401 || s == 429) << s;
    verifies += s != 429;
  }
  EXPECT_LE(verifies, 5);

  // Other addresses and existing sessions are not affected.
  EXPECT_EQ(c.post("/auth/connexion", {{"email", voisin.email}, {"motDePasse", voisin.motDePasse}}).statut, 200);
  EXPECT_EQ(c.get("/auth/moi", k.jeton).statut, 200);
  // The owner gets in after the wait the service names (a second or two here).
  Reponse r;
  for (int essai = 0; essai < 3; ++essai) {
    r = c.post("/auth/connexion", {{"email", k.email}, {"motDePasse", k.motDePasse}});
    if (r.statut != 429) break;
    EXPECT_EQ(r.code(), "trop_de_tentatives");
    int attente = std::stoi(r.entete("Retry-After"));
    EXPECT_GE(attente, 1);
    EXPECT_LE(attente, 60);
    std::this_thread::sleep_for(std::chrono::seconds(attente));
  }
  EXPECT_EQ(r.statut, 200) << r.brut;
}

TEST(Comptes, UnClientEstFreineParAdressesEtParCreationsDeComptes) {
  Service s(nouvelleBase(), {"--connexions-par-client", "3", "--comptes-par-client", "2"});
  // Client addresses of their own, so that counts left by other tests in a shared base do not count.
  std::random_device rd;
  auto adresse = [&] {
    return "127." + std::to_string(1 + rd() % 250) + "." + std::to_string(rd() % 250) + "." +
           std::to_string(1 + rd() % 250);
  };
  const std::string client = adresse();
  auto inscription = [&] {
    return posterDepuis(s.port(), client, "/auth/inscription",
                        json({{"nom", "N"},
                              {"email", emailUnique("client")},
                              {"motDePasse", "sable-rouge-42"},
                              {"organisation", {{"nom", "O"}, {"pays", "CI"}, {"devise", "XOF"}}}})
                            .dump());
  };
  std::vector<int> comptes = {inscription(), inscription(), inscription()};
  EXPECT_EQ(comptes, (std::vector<int>{201, 201, 429}));
  // Wrong guesses spread over many addresses are counted for the client.
  std::vector<int> statuts;
  for (int i = 0; i < 5; ++i)
    statuts.push_back(posterDepuis(s.port(), client, "/auth/connexion",
                                   json({{"email", emailUnique("x")}, {"motDePasse", "quelconque-12"}}).dump()));
  EXPECT_EQ(statuts, (std::vector<int>{401, 401, 401, 429, 429}));
  // Another client is not slowed.
  EXPECT_EQ(posterDepuis(s.port(), adresse(), "/auth/connexion",
                         json({{"email", emailUnique("y")}, {"motDePasse", "quelconque-12"}}).dump()),
            401);
}

// Behind the configured reverse proxy the client is the one it names, and only there.
TEST(Comptes, LeClientDerriereLeMandataire) {
  std::random_device rd;
  const std::string x = "10.1." + std::to_string(rd() % 250) + "." + std::to_string(rd() % 250);
  const std::string y = "10.2." + std::to_string(rd() % 250) + "." + std::to_string(rd() % 250);
  Service s(nouvelleBase(), {"--connexions-par-client", "2", "--mandataire", "127.0.0.1"});
  auto essai = [&](const std::string& pour) {
    Client c(s.port());
    return c
        .appeler("POST", "/auth/connexion", json({{"email", emailUnique("m")}, {"motDePasse", "quelconque-12"}}).dump(),
                 "", {{"X-Forwarded-For", "6.6.6.6, " + pour}})
        .statut;
  };
  EXPECT_EQ((std::vector<int>{essai(x), essai(x), essai(x), essai(y)}), (std::vector<int>{401, 401, 429, 401}));
}

TEST(Comptes, MotsDePasseFaiblesRefuses) {
  Client c(servicePartage().port());
  for (const std::string mdp : {"motdepasse123", "AZERTYUIOP", "          ", "aaaaaaaaaaaa", "1234567890"}) {
    auto r = c.post("/auth/inscription", {{"nom", "Faible"},
                                          {"email", emailUnique("faible")},
                                          {"motDePasse", mdp},
                                          {"organisation", {{"nom", "F"}, {"pays", "CI"}, {"devise", "XOF"}}}});
    EXPECT_EQ(r.statut, 400) << mdp;
    EXPECT_EQ(r.code(), "mot_de_passe_faible") << mdp;
    EXPECT_EQ(r.corps.value("champ", ""), "motDePasse") << mdp;
  }
}

// A burst of sign-ups waits for at most a bounded queue of hashes; the rest are
// told to come back, and other requests are answered meanwhile.
TEST(Comptes, RafaleDInscriptionsBornee) {
  Service s(nouvelleBase());
  constexpr int n = 100;
  std::vector<int> statuts(n);
  std::vector<std::thread> fils;
  std::latch depart(n);
  for (int i = 0; i < n; ++i)
    fils.emplace_back([&, i] {
      Client w(s.port());
      depart.arrive_and_wait();  // all at once
      statuts[i] = w.post("/auth/inscription", {{"nom", "Rafale"},
                                                {"email", emailUnique("rafale")},
                                                {"motDePasse", "sable-rouge-42"},
                                                {"organisation", {{"nom", "R"}, {"pays", "CI"}, {"devise", "XOF"}}}})
                       .statut;
    });
  Client c(s.port());
  c.delai(4);
  EXPECT_EQ(c.get("/ia").statut, 200);
  for (auto& f : fils) f.join();
  // Each sign-up is made or refused as busy (how many of each depends on the
  // machine's speed); none waits on a held thread, and others are answered.
  for (int st : statuts) EXPECT_TRUE(st == 201 || st == 503) << "statut " << st;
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

// Several service processes on one PostgreSQL base answer as one would:
// versions and conflicts, the `depuis` cursor, sessions, attempt counts and
// quotas are all held by the base.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

Reponse ecrireDoc(Client& c, const std::string& jeton, const std::string& cle, std::int64_t version,
                  const std::string& contenu) {
  return c.appeler("PUT", "/documents/prix/" + cle,
                   "{\"version\":" + std::to_string(version) + ",\"contenu\":" + contenu + "}", jeton);
}

TEST(Echelle, DeuxProcessusSurUneBaseRepondentCommeUnSeul) {
  if (!surPostgres()) GTEST_SKIP() << "plusieurs processus partagent une base PostgreSQL";
  Service a(nouvelleBase(), {"--quota-documents", "30"}), b(nouvelleBase(), {"--quota-documents", "30"});
  const int ports[2] = {a.port(), b.port()};
  Client ca(a.port()), cb(b.port());
  Compte k = inscrire(ca, "echelle");
  // A session opened by one process is known to the other.
  EXPECT_EQ(cb.get("/auth/moi", k.jeton).statut, 200);

  // Writers on both processes race for each version of one document: one wins each.
  for (int version = 0; version < 5; ++version) {
    std::atomic<int> gagnes{0}, conflits{0};
    std::vector<std::thread> fils;
    for (int i = 0; i < 8; ++i)
      fils.emplace_back([&, i] {
        Client w(ports[i % 2]);
        auto r = ecrireDoc(w, k.jeton, "dispute", version, std::to_string(i));
        if (r.statut == 200) ++gagnes;
        if (r.statut == 409) ++conflits;
      });
    for (auto& f : fils) f.join();
    EXPECT_EQ(gagnes.load(), 1) << version;
    EXPECT_EQ(conflits.load(), 7) << version;
  }

  // A reader pulling from either process with its cursor misses nothing that
  // writers on both processes change meanwhile.
  std::vector<std::thread> ecrivains;
  for (int e = 0; e < 4; ++e)
    ecrivains.emplace_back([&, e] {
      Client w(ports[e % 2]);
      for (int i = 0; i < 25; ++i) {
        auto r = ecrireDoc(w, k.jeton, "e" + std::to_string(e) + "-" + std::to_string(i % 5), i / 5, std::to_string(i));
        ASSERT_EQ(r.statut, 200) << r.brut;
      }
    });
  std::map<std::string, json> vu;
  std::string curseur;
  auto tirer = [&](Client& c) {
    auto r = c.get(curseur.empty() ? "/documents" : "/documents?depuis=" + curseur, k.jeton);
    ASSERT_EQ(r.statut, 200);
    for (const auto& d : r.corps["documents"]) {
      std::string id = d["cle"];
      if (!vu.count(id) || vu[id]["version"] < d["version"]) vu[id] = d;
    }
    curseur = r.corps["horodatage"];
  };
  for (int i = 0; i < 20; ++i) tirer(i % 2 ? cb : ca);
  for (auto& f : ecrivains) f.join();
  tirer(cb);
  auto final = ca.get("/documents", k.jeton);
  ASSERT_EQ(final.corps["documents"].size(), 21u);
  for (const auto& d : final.corps["documents"]) EXPECT_EQ(vu[d["cle"].get<std::string>()], d);

  // The quota counts the writes of both: 21 stored, 9 more fit.
  int acceptes = 0;
  for (int i = 0; i < 12; ++i)
    acceptes += ecrireDoc(i % 2 ? cb : ca, k.jeton, "q" + std::to_string(i), 0, "1").statut == 200;
  EXPECT_EQ(acceptes, 9);

  // Wrong guesses on one process count on the other.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ca.post("/auth/connexion", {{"email", k.email}, {"motDePasse", "mauvais-" + std::to_string(i)}}).statut,
              401);
  EXPECT_EQ(cb.post("/auth/connexion", {{"email", k.email}, {"motDePasse", k.motDePasse}}).statut, 429);
}

}  // namespace
}  // namespace ovrelia::essais

// The service killed outright while clients write: after a restart on the same
// base, every write that was answered 2xx is there.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

struct Confirme {
  std::int64_t version = 0;
  std::string contenu;
};

TEST(Panne, KillNeufPendantLesEcrituresNePerdAucuneEcritureConfirmee) {
  const std::string base = nouvelleBase();
  auto service = std::make_unique<Service>(base);
  Client c(service->port());
  Compte k = inscrire(c, "panne");

  constexpr int ecrivains = 6, clesParEcrivain = 3;
  constexpr int confirmationsAvantPanne = 300;
  std::atomic<int> confirmations{0};
  std::mutex verrou;
  std::map<std::string, Confirme> confirmes;  // the last 2xx answer of each document

  std::atomic<int> actifs{ecrivains};
  auto ecrire = [&](int e, int port) {
    Client w(port);
    std::map<std::string, std::int64_t> versions;
    for (int i = 0;; ++i) {
      std::string cle = "e";
      cle += std::to_string(e) + "-" + std::to_string(i % clesParEcrivain);
      std::string contenu = R"({"ecrivain":)" + std::to_string(e) + R"(,"ecriture":)" + std::to_string(i) +
                            R"(,"remplissage":")" + std::string(2000, 'x') + "\"}";
      std::string corps = "{\"version\":" + std::to_string(versions[cle]) + ",\"contenu\":" + contenu + "}";
      auto r = w.appeler("PUT", "/documents/metre/" + cle, corps, k.jeton);
      if (r.statut == 0) return;  // the service is gone
      ASSERT_EQ(r.statut, 200) << r.brut;
      versions[cle] = r.corps["version"];
      {
        std::lock_guard g(verrou);
        confirmes[cle] = {versions[cle], contenu};
      }
      ++confirmations;
    }
  };
  std::vector<std::thread> fils;
  for (int e = 0; e < ecrivains; ++e)
    fils.emplace_back([&, e, port = service->port()] {
      ecrire(e, port);
      --actifs;
    });

  auto toutesConfirmees = [&] {
    std::lock_guard g(verrou);
    return confirmes.size() == static_cast<std::size_t>(ecrivains * clesParEcrivain);
  };
  while ((confirmations < confirmationsAvantPanne || !toutesConfirmees()) && actifs > 0) std::this_thread::yield();
  ASSERT_GT(actifs, 0) << "les écrivains se sont arrêtés avant la panne";
  service->tuer();
  for (auto& f : fils) f.join();

  service = std::make_unique<Service>(base);
  Client apres(service->port());
  auto r = apres.get("/documents", k.jeton);
  ASSERT_EQ(r.statut, 200);
  std::map<std::string, json> presents;
  for (const auto& d : r.corps["documents"]) presents[d["cle"]] = d;

  ASSERT_EQ(confirmes.size(), static_cast<std::size_t>(ecrivains * clesParEcrivain));
  for (const auto& [cle, conf] : confirmes) {
    ASSERT_TRUE(presents.count(cle)) << cle;
    const auto& d = presents[cle];
    // A write in flight at the kill may have been stored without its answer
    // arriving: the document is then one version further, never behind.
    EXPECT_GE(d["version"].get<std::int64_t>(), conf.version) << cle;
    EXPECT_LE(d["version"].get<std::int64_t>(), conf.version + 1) << cle;
    if (d["version"] == conf.version) {
      EXPECT_EQ(d["contenu"], json::parse(conf.contenu)) << cle;
    }
  }
  // The restarted service goes on from the stored versions.
  const auto& [cle, conf] = *confirmes.begin();
  auto suite = apres.appeler(
      "PUT", "/documents/metre/" + cle,
      "{\"version\":" + std::to_string(presents[cle]["version"].get<std::int64_t>()) + ",\"contenu\":{}}", k.jeton);
  EXPECT_EQ(suite.statut, 200) << suite.brut;
}

}  // namespace
}  // namespace ovrelia::essais

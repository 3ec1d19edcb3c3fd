// What every request relies on: JSON errors, CORS for the one page origin, HTTPS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

// Unknown paths, including bare prefixes of real routes, all get 404 with code introuvable. The
// shared service, started without extra options, answers /ia with exactly disponible false.
TEST(Transport, RoutesInconnuesEtIA) {
  Client c(servicePartage().port());
  for (const char* chemin : {"/", "/rien", "/documents/metre", "/auth"}) {
    auto r = c.get(chemin);
    EXPECT_EQ(r.statut, 404) << chemin;
    EXPECT_EQ(r.code(), "introuvable") << chemin;
  }
  auto ia = c.get("/ia");
  EXPECT_EQ(ia.statut, 200);
  EXPECT_EQ(ia.corps, json({{"disponible", false}}));
}

TEST(Transport, CorsPourLaSeuleOrigineConfiguree) {
  const std::string page = "https://app.ovrelia.test";
  // The origin is configured with a trailing slash, yet the expected header has none, so the
  // service must compare without it.
  Service s(nouvelleBase(), {"--origine", page + "/"});
  Client c(s.port());
  Compte k = inscrire(c, "cors");

  // A CORS preflight: OPTIONS with the page origin and the requested method, and no token.
  auto avant =
      c.appeler("OPTIONS", "/documents/metre/x", {}, "", {{"Origin", page}, {"Access-Control-Request-Method", "PUT"}});
  EXPECT_EQ(avant.statut, 204);
  EXPECT_EQ(avant.entete("Access-Control-Allow-Origin"), page);
  EXPECT_EQ(avant.entete("Access-Control-Allow-Credentials"), "true");
  EXPECT_NE(avant.entete("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
  // find is case-sensitive, so the allowed-headers list must name authorization in lower case.
  EXPECT_NE(avant.entete("Access-Control-Allow-Headers").find("authorization"), std::string::npos);

  auto lu = c.appeler("GET", "/auth/moi", {}, k.jeton, {{"Origin", page}});
  EXPECT_EQ(lu.entete("Access-Control-Allow-Origin"), page);
  // Errors carry the headers too, or the page could not read their code.
  auto erreur = c.appeler("GET", "/auth/moi", {}, "", {{"Origin", page}});
  EXPECT_EQ(erreur.statut, 401);
  EXPECT_EQ(erreur.entete("Access-Control-Allow-Origin"), page);

  // The last candidate starts with the configured origin, so only an exact match may be admitted,
  // not a prefix; the literal "null" origin is refused too.
  for (const std::string origine : {"https://ailleurs.test", "null", "https://app.ovrelia.test.ailleurs.test"}) {
    auto refus = c.appeler("OPTIONS", "/auth/moi", {}, "", {{"Origin", origine}});
    EXPECT_EQ(refus.entete("Access-Control-Allow-Origin"), "") << origine;
    auto get = c.appeler("GET", "/auth/moi", {}, k.jeton, {{"Origin", origine}});
    EXPECT_EQ(get.entete("Access-Control-Allow-Origin"), "") << origine;
    EXPECT_EQ(get.entete("Access-Control-Allow-Credentials"), "") << origine;
  }

  // Without --origine no origin is admitted.
  Client sans(servicePartage().port());
  EXPECT_EQ(sans.appeler("GET", "/ia", {}, "", {{"Origin", page}}).entete("Access-Control-Allow-Origin"), "");
}

TEST(Transport, HttpsAvecCookieSecure) {
  auto dossier = std::filesystem::path(OVRELIA_TESTS_TMP) / "tls";
  std::filesystem::create_directories(dossier);
  std::string cert = (dossier / "cert.pem").string(), cle = (dossier / "cle.pem").string();
  std::string commande = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + cle +
                         "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(commande.c_str()), 0);

  Service s(nouvelleBase(), {"--certificat", cert, "--cle", cle});
  Client c(s.port(), true);
  auto r = c.post("/auth/inscription", {{"nom", "Sûr"},
                                        {"email", emailUnique("tls")},
                                        {"motDePasse", "sable-rouge-42"},
                                        {"organisation", {{"nom", "TLS"}, {"pays", "SN"}, {"devise", "XOF"}}}});
  ASSERT_EQ(r.statut, 201) << r.brut;
  std::string cookie = r.entete("Set-Cookie");
  // Over TLS the session cookie must carry Secure as well as HttpOnly.
  EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_EQ(c.get("/auth/moi", r.corps["jeton"]).statut, 200);
  // Plain HTTP is not served on that port.
  Client clair(s.port());
  // A plain request on the TLS port may get no answer (statut 0) or an error, but never 200.
  EXPECT_NE(clair.get("/ia").statut, 200);
}

}  // namespace
}  // namespace ovrelia::essais

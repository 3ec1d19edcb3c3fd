// What a hostile client can try against the service: costly bodies, idle and
// slow connections, cross-site writes. Each attack must be refused or bounded,
// and a normal request made meanwhile answered.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "prise.hpp"
#include "support.hpp"

namespace ovrelia::essais {
namespace {

// A normal client gives up after this long: far beyond a normal answer, far
// below the minutes the attacks used to cost.
constexpr int kPatience = 4;

// Builds a gzip stream of `taille` zero bytes at the highest compression level. Window bits 15 +
// 16 make zlib write a gzip header and trailer, not a raw zlib wrapper, as the Content-Encoding:
// gzip request expects.
std::string gzipDeZeros(std::size_t taille) {
  std::string zeros(taille, '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives an upper bound on the output, so one Z_FINISH call compresses everything;
  // the string is then shrunk to the bytes actually written.
  std::string sortie(deflateBound(&z, static_cast<uLong>(taille)), '\0');
  z.next_in = reinterpret_cast<Bytef*>(zeros.data());
  z.avail_in = static_cast<uInt>(taille);
  z.next_out = reinterpret_cast<Bytef*>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  deflate(&z, Z_FINISH);
  sortie.resize(z.total_out);
  deflateEnd(&z);
  return sortie;
}

// Checks that a plain GET /ia is still answered with 200 within the patience bound; each attack
// test calls it while its attack is under way or just after.
void normalementServi(int port) {
  Client c(port);
  c.delai(kPatience);
  auto r = c.get("/ia");
  EXPECT_EQ(r.statut, 200) << "une requête ordinaire n'a pas eu de réponse";
}

// Every case must be refused from the headers alone: a compressed body gets 415, a chunked body
// without a length gets 411, and declared lengths of 2,097,152 and 31,457,280 bytes (2 MiB and 30
// MiB) beyond their routes' limits get 413.
TEST(Attaques, CorpsRefusesAvantLecture) {
  Service s(nouvelleBase());
  // 200 × 1024 × 1024 = 209,715,200 zero bytes once inflated.
  const std::string bombe = gzipDeZeros(200u * 1024 * 1024);  // some 200 KB, 200 MB once inflated
  struct Cas {
    const char* nom;
    std::string requete;
    int statut;
    const char* code;
  } cas[] = {
      {"corps compressé",
       "POST /auth/connexion HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
       "Content-Length: " +
           std::to_string(bombe.size()) + "\r\n\r\n" + bombe,
       415, "encodage_refuse"},
      {"corps par morceaux",
       "POST /auth/connexion HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: "
       "chunked\r\n\r\n"
       "2\r\n{}\r\n0\r\n\r\n",
       411, "longueur_requise"},
      // Declared and never sent: answered at once, not after waiting for the body.
      {"longueur au-delà de la route",
       "POST /auth/connexion HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 2097152\r\n\r\n",
       413, "trop_volumineux"},
      {"longueur au-delà des documents",
       "PUT /documents/metre/a HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
       "31457280\r\n\r\n",
       413, "trop_volumineux"},
  };
  // Each case uses a fresh raw socket, since each refusal must also end its connection.
  for (const auto& c : cas) {
    Prise p(s.port());
    ASSERT_TRUE(p.envoyer(c.requete)) << c.nom;
    std::string r = p.lire(kPatience * 1000);
    EXPECT_EQ(statutBrut(r), c.statut) << c.nom << " : " << r.substr(0, 200);
    EXPECT_NE(r.find(c.code), std::string::npos) << c.nom;
    // Both the Connection: close header in the answer and the actual close of the socket are
    // checked.
    EXPECT_NE(r.find("Connection: close"), std::string::npos) << c.nom;
    EXPECT_TRUE(p.fermeeParLeService()) << c.nom;
  }
  normalementServi(s.port());
}

TEST(Attaques, ConnexionsInactivesEtLentesNeRetiennentPasLesOuvriers) {
  // Four workers: without the gatekeeper, four idle connections were enough to stall the service.
  Service s(nouvelleBase(), {"--fils", "4"});
  // Against 4 workers: 100 connections that send nothing, 40 that stop after a request line and
  // one header, and 8 that declare a 1,000,000-byte body and send none of it.
  std::vector<std::unique_ptr<Prise>> inactives, lentes, corpsPromis;
  for (int i = 0; i < 100; ++i) inactives.push_back(std::make_unique<Prise>(s.port()));
  for (int i = 0; i < 40; ++i) {
    lentes.push_back(std::make_unique<Prise>(s.port()));
    lentes.back()->envoyer("POST /auth/connexion HTTP/1.1\r\nHost: x\r\n");
  }
  // A body declared and never sent.
  for (int i = 0; i < 8; ++i) {
    corpsPromis.push_back(std::make_unique<Prise>(s.port()));
    corpsPromis.back()->envoyer(
        "PUT /documents/metre/a HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
        "1000000\r\n\r\n");
  }
  // fini is atomic because the trickling thread reads it while the test thread sets it.
  std::atomic<bool> fini{false};
  std::thread goutte([&] {
    while (!fini) {
      // Each slow connection gets one more byte of an unterminated header line every round, so its
      // header block never completes.
      for (auto& p : lentes) p->envoyer("X");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  // Both a plain read and a sign-up, which writes, must succeed while all 148 connections are held
  // open.
  normalementServi(s.port());
  Client c(s.port());
  c.delai(kPatience);
  EXPECT_NO_THROW(inscrire(c, "pendant"));

  // The trickle is stopped and joined before the vectors its lambda uses by reference are
  // destroyed.
  fini = true;
  goutte.join();
}

TEST(Attaques, EnvoisLentsDeGrosCorpsNeRetiennentPasLesOuvriers) {
  // Large bodies begun and left trickling: they hold the workers of large bodies
  // only; everyone else's requests are served by the four others.
  Service s(nouvelleBase(), {"--fils", "4"});
  std::vector<std::unique_ptr<Prise>> lents;
  // 65,537 spaces, one byte past 64 KiB, are sent as the start of each declared 1,000,000-byte
  // body; the rest never follows.
  const std::string debut(64 * 1024 + 1, ' ');
  for (int i = 0; i < 12; ++i) {
    lents.push_back(std::make_unique<Prise>(s.port()));
    lents.back()->envoyer(
        "PUT /documents/metre/a HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
        "1000000\r\n\r\n" +
        debut);
  }
  // Gives the service time to take up the 12 started bodies before the ordinary requests are made.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  normalementServi(s.port());
  Client c(s.port());
  c.delai(kPatience);
  EXPECT_NO_THROW(inscrire(c, "pendant-envois"));
}

TEST(Attaques, PlafondParAdresseFermeLesPlusAnciennesInactives) {
  Service s(nouvelleBase(), {"--connexions-par-adresse", "20"});
  std::vector<std::unique_ptr<Prise>> prises;
  // 50 connections from the same address against a cap of 20.
  for (int i = 0; i < 50; ++i) prises.push_back(std::make_unique<Prise>(s.port()));
  normalementServi(s.port());
  int fermees = 0;
  for (auto& p : prises) fermees += p->fermeeParLeService() ? 1 : 0;
  // With a cap of 20, at least 50 − 20 = 30 of these must have been closed.
  EXPECT_GE(fermees, 30);
  // The newest ones are kept.
  EXPECT_FALSE(prises.back()->fermeeParLeService());
}

TEST(Attaques, TeteTropGrandeRefusee) {
  Service s(nouvelleBase());
  std::string beaucoup = "GET /ia HTTP/1.1\r\nHost: x\r\n";
  // One request with 200 short extra headers, and another with a single 40,000-byte header value;
  // both the too-many and the too-long case must get 431.
  for (int i = 0; i < 200; ++i) beaucoup += "X-" + std::to_string(i) + ": a\r\n";
  std::string longue = "GET /ia HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(40000, 'a') + "\r\n\r\n";
  // beaucoup gets its closing blank line here; longue already ends with one.
  for (const std::string& requete : {beaucoup + "\r\n", longue}) {
    Prise p(s.port());
    p.envoyer(requete);
    std::string r = p.lire(kPatience * 1000);
    EXPECT_EQ(statutBrut(r), 431) << r.substr(0, 200);
  }
  normalementServi(s.port());
}

TEST(Attaques, EcrituresVenuesDAilleursRefusees) {
  // page and bureau are the two allowed origins; ailleurs is not listed.
  const std::string page = "https://app.ovrelia.test", bureau = "ovrelia://app", ailleurs = "https://ailleurs.test";
  Service s(nouvelleBase(), {"--origine", page, "--origine", bureau});
  Client c(s.port());
  Compte k = inscrire(c, "csrf");
  const std::string cookie = "ovrelia_session=" + k.jeton;
  const std::string corps = json({{"email", emailUnique("invite")}, {"role", "admin"}}).dump();
  const std::string connexion = json({{"email", k.email}, {"motDePasse", k.motDePasse}}).dump();

  // With a session cookie, a write passes only from the listed page origin with a JSON type: a
  // foreign or missing origin gets 403, and text/plain gets 415. A bearer token from the desktop
  // origin passes. Login needs JSON, with a charset parameter allowed, and refuses foreign
  // origins.
  struct Cas {
    const char* nom;
    std::string chemin, corps, jeton;
    httplib::Headers entetes;
    std::string type;
    int statut;
  } cas[] = {
      {"cookie, autre site",
       "/invitations",
       corps,
       "",
       {{"Cookie", cookie}, {"Origin", ailleurs}},
       "application/json",
       403},
      {"cookie, texte brut", "/invitations", corps, "", {{"Cookie", cookie}, {"Origin", page}}, "text/plain", 415},
      {"cookie sans origine", "/invitations", corps, "", {{"Cookie", cookie}}, "application/json", 403},
      {"cookie, la page", "/invitations", corps, "", {{"Cookie", cookie}, {"Origin", page}}, "application/json", 201},
      {"jeton, le poste de bureau",
       "/invitations",
       json({{"email", emailUnique("b")}, {"role", "lecteur"}}).dump(),
       k.jeton,
       {{"Origin", bureau}},
       "application/json",
       201},
      {"connexion en texte brut", "/auth/connexion", connexion, "", {}, "text/plain", 415},
      {"connexion depuis un autre site",
       "/auth/connexion",
       connexion,
       "",
       {{"Origin", ailleurs}},
       "application/json",
       403},
      {"connexion depuis le poste de bureau",
       "/auth/connexion",
       connexion,
       "",
       {{"Origin", bureau}},
       "application/json; charset=utf-8",
       200},
  };
  for (const auto& k2 : cas) {
    Client client(s.port());
    auto r = client.appeler("POST", k2.chemin, k2.corps, k2.jeton, k2.entetes, k2.type);
    EXPECT_EQ(r.statut, k2.statut) << k2.nom << " : " << r.brut;
  }
  // Only the invitations accepted above exist: the refused ones created nothing.
  auto liste = c.get("/membres", k.jeton);
  // Two cases created invitations, the cookie from the page and the token from the desktop, so
  // exactly two must exist.
  EXPECT_EQ(liste.corps["invitations"].size(), 2u) << liste.brut;
}

TEST(Attaques, DocumentsBornesParQuotasEtProfondeur) {
  // Quotas of 3 stored documents and 2000 bytes for the organisation.
  Service s(nouvelleBase(), {"--quota-documents", "3", "--quota-octets", "2000"});
  Client c(s.port());
  Compte k = inscrire(c, "quota");
  auto ecrire = [&](const std::string& cle, std::int64_t version, const std::string& contenu) {
    return c.appeler("PUT", "/documents/metre/" + cle,
                     R"({"version":)" + std::to_string(version) + R"(,"contenu":)" + contenu + "}", k.jeton);
  };
  // 998 letters plus two quotes make a JSON string of exactly 1000 bytes.
  const std::string mille = "\"" + std::string(998, 'a') + "\"";  // 1000 bytes
  EXPECT_EQ(ecrire("a", 0, mille).statut, 200);
  EXPECT_EQ(ecrire("b", 0, "1").statut, 200);
  // a (1000 bytes) and b (1 byte) already hold 1001 bytes, so another 1000 or more crosses 2000
  // and is refused on bytes.
  auto octets = ecrire("c", 0, mille + "   ");
  EXPECT_EQ(octets.statut, 403);
  EXPECT_EQ(octets.code(), "quota_depasse");
  EXPECT_EQ(octets.corps.value("champ", ""), "octets");
  // A 1-byte c fits, giving 3 documents and 1002 bytes; d would be a fourth document and is
  // refused on count.
  EXPECT_EQ(ecrire("c", 0, "2").statut, 200);
  auto nombre = ecrire("d", 0, "3");
  EXPECT_EQ(nombre.statut, 403);
  EXPECT_EQ(nombre.corps.value("champ", ""), "documents");
  // Deleting and shrinking free room; a refused write stored nothing.
  EXPECT_EQ(ecrire("a", 1, "null").statut, 200);
  EXPECT_EQ(ecrire("d", 0, mille).statut, 200);
  // Four entries: a stays listed after its deletion, alongside b, c and d, while e was never
  // written.
  EXPECT_EQ(c.get("/documents", k.jeton).corps["documents"].size(), 4u);

  // 1000 nested arrays are refused for depth, while 100 nested arrays are accepted as b's next
  // version.
  std::string profond = std::string(1000, '[') + std::string(1000, ']');
  auto refus = ecrire("e", 0, profond);
  EXPECT_EQ(refus.statut, 400);
  EXPECT_EQ(refus.code(), "trop_profond");
  EXPECT_EQ(ecrire("b", 1, std::string(100, '[') + std::string(100, ']')).statut, 200);
}

// Ids from the path that cannot be ids (bytes that are not UTF-8 among them)
// are unknown, on both bases, rather than an internal error.
TEST(Attaques, IdentifiantsDeCheminMalFormes) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "chemins");
  // %ff is a lone byte that is not valid UTF-8, and %c3%28 is a lead byte followed by a byte that
  // cannot continue it. x is not shaped like an id, and the last value is id-shaped but ends in a
  // non-UTF-8 byte. Each must get the resource's own unknown code.
  for (const std::string id : {"%ff", "%c3%28", "x", "00000000-0000-0000-0000-00000000000%ff"}) {
    auto role = c.appeler("PUT", "/membres/" + id, R"({"role":"lecteur"})", k.jeton);
    EXPECT_EQ(role.statut, 404) << id;
    EXPECT_EQ(role.code(), "membre_inconnu") << id;
    EXPECT_EQ(c.del("/membres/" + id, k.jeton).statut, 404) << id;
    EXPECT_EQ(c.del("/invitations/" + id, k.jeton).code(), "invitation_inconnue") << id;
    EXPECT_EQ(c.get("/invitations/" + id).code(), "invitation_inconnue") << id;
  }
}

TEST(Attaques, InvitationDUnAdministrateurRetrogradeNeVautPlus) {
  Client c(servicePartage().port());
  Compte chef = inscrire(c, "chef");
  Compte adjoint = inviterNouveau(c, chef, "admin");
  auto inv = c.post("/invitations", {{"email", emailUnique("cible")}, {"role", "admin"}}, adjoint.jeton);
  ASSERT_EQ(inv.statut, 201);
  // The 204 confirms the demotion before the invitation is used; from then on, reading, accepting
  // and listing must all treat it as gone.
  ASSERT_EQ(c.put("/membres/" + adjoint.utilisateurId, {{"role", "chiffreur"}}, chef.jeton).statut, 204);
  const std::string jeton = inv.corps["jeton"];
  EXPECT_EQ(c.get("/invitations/" + jeton).code(), "invitation_inconnue");
  auto acc = c.post("/invitations/" + jeton + "/accepter", {{"nom", "Cible"}, {"motDePasse", "sable-rouge-42"}});
  EXPECT_EQ(acc.code(), "invitation_inconnue");
  EXPECT_EQ(c.get("/membres", chef.jeton).corps["invitations"].size(), 0u);
}

}  // namespace
}  // namespace ovrelia::essais

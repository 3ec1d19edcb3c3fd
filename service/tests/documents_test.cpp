// Versioned documents: writes checked against the known version, deletion marks,
// incremental pulls, and bodies that must be refused.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

std::string corpsDocument(std::int64_t version, const std::string& contenuBrut) {
  return "{\"version\":" + std::to_string(version) + ",\"contenu\":" + contenuBrut + "}";
}

Reponse ecrire(Client& c, const std::string& jeton, const std::string& chemin, std::int64_t version,
               const std::string& contenuBrut) {
  return c.appeler("PUT", chemin, corpsDocument(version, contenuBrut), jeton);
}

std::map<std::string, json> parIdentifiant(const Reponse& r) {
  std::map<std::string, json> m;
  for (const auto& d : r.corps["documents"]) m[d["type"].get<std::string>() + "|" + d["cle"].get<std::string>()] = d;
  return m;
}

TEST(Documents, CreationMiseAJourConflitSuppressionEtDepuis) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "docs");

  auto vide = c.get("/documents", k.jeton);
  ASSERT_EQ(vide.statut, 200);
  EXPECT_TRUE(vide.corps["documents"].empty());
  EXPECT_TRUE(vide.corps["horodatage"].is_string());

  auto v1 = ecrire(c, k.jeton, "/documents/metre/a1", 0, R"({"racine":"r","noeuds":{}})");
  ASSERT_EQ(v1.statut, 200) << v1.brut;
  EXPECT_EQ(v1.corps["version"], 1);
  auto v2 = ecrire(c, k.jeton, "/documents/metre/a1", 1, R"({"racine":"r2"})");
  EXPECT_EQ(v2.corps["version"], 2);

  // A writer that missed version 2 gets the current document back.
  auto perime = ecrire(c, k.jeton, "/documents/metre/a1", 1, R"({"racine":"local"})");
  ASSERT_EQ(perime.statut, 409);
  EXPECT_EQ(perime.corps["document"]["version"], 2);
  EXPECT_EQ(perime.corps["document"]["contenu"], json({{"racine", "r2"}}));
  auto recree = ecrire(c, k.jeton, "/documents/metre/a1", 0, "{}");
  EXPECT_EQ(recree.statut, 409);
  // A missing document is version 0 with no content.
  auto absent = ecrire(c, k.jeton, "/documents/prix/inexistant", 4, "{}");
  ASSERT_EQ(absent.statut, 409);
  EXPECT_EQ(absent.corps["document"], json({{"version", 0}, {"contenu", nullptr}}));

  auto complet = c.get("/documents", k.jeton);
  std::string curseur = complet.corps["horodatage"];
  ASSERT_EQ(complet.corps["documents"].size(), 1u);
  EXPECT_EQ(parIdentifiant(complet)["metre|a1"]["version"], 2);

  // Changes after the cursor, and only those, including a deletion.
  ASSERT_EQ(ecrire(c, k.jeton, "/documents/affaire/a1", 0, R"({"nom":"Lycée"})").statut, 200);
  auto suppression = ecrire(c, k.jeton, "/documents/metre/a1", 2, "null");
  ASSERT_EQ(suppression.statut, 200);
  EXPECT_EQ(suppression.corps["version"], 3);
  auto suite = c.get("/documents?depuis=" + curseur, k.jeton);
  ASSERT_EQ(suite.statut, 200);
  auto docs = parIdentifiant(suite);
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs["affaire|a1"]["contenu"]["nom"], "Lycée");
  EXPECT_EQ(docs["metre|a1"]["version"], 3);
  EXPECT_TRUE(docs["metre|a1"]["contenu"].is_null());
  EXPECT_NE(suite.corps["horodatage"], curseur);
  // A write tells its place and the one before: the last write's place is the pull's cursor.
  EXPECT_EQ(suppression.corps["horodatage"], suite.corps["horodatage"]);
  auto rienDepuisLaSuppression =
      c.get("/documents?depuis=" + suppression.corps["horodatage"].get<std::string>(), k.jeton);
  EXPECT_TRUE(rienDepuisLaSuppression.corps["documents"].empty());
  auto depuisLePrecedent = c.get("/documents?depuis=" + suppression.corps["precedent"].get<std::string>(), k.jeton);
  ASSERT_EQ(depuisLePrecedent.corps["documents"].size(), 1u);
  EXPECT_EQ(depuisLePrecedent.corps["documents"][0]["cle"], "a1");
  EXPECT_EQ(depuisLePrecedent.corps["documents"][0]["version"], 3);

  auto rien = c.get("/documents?depuis=" + suite.corps["horodatage"].get<std::string>(), k.jeton);
  EXPECT_TRUE(rien.corps["documents"].empty());
  EXPECT_EQ(rien.corps["horodatage"], suite.corps["horodatage"]);

  // The deletion mark keeps the version: a new document takes over from it.
  EXPECT_EQ(ecrire(c, k.jeton, "/documents/metre/a1", 0, "{}").statut, 409);
  EXPECT_EQ(ecrire(c, k.jeton, "/documents/metre/a1", 3, R"({"racine":"neuf"})").corps["version"], 4);

  // Another organisation sees none of it.
  Compte voisin = inscrire(c, "voisin-docs");
  EXPECT_TRUE(c.get("/documents", voisin.jeton).corps["documents"].empty());
  EXPECT_EQ(ecrire(c, voisin.jeton, "/documents/metre/a1", 0, "{}").corps["version"], 1);

  // A cursor from beyond this organisation's history (a restored base) gets everything back.
  auto au_dela = c.get("/documents?depuis=999999999", k.jeton);
  EXPECT_EQ(au_dela.corps["documents"].size(), 2u);
  EXPECT_EQ(au_dela.corps["horodatage"], c.get("/documents", k.jeton).corps["horodatage"]);

  EXPECT_EQ(c.get("/documents?depuis=hier", k.jeton).corps.value("champ", ""), "depuis");
  EXPECT_EQ(c.get("/documents?depuis=-1", k.jeton).corps.value("champ", ""), "depuis");
}

TEST(Documents, LeContenuRevientOctetPourOctet) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "octets");
  // Integers past 64 bits, decimals as text, escapes and non-Latin letters.
  const std::string brut =
      R"({"grand":123456789012345678901234567890,"q":"12.500","n":-0.1e-3,"t":"\u00e9t\u00e9 \"x\"","ar":"مرحبا","v":[1,{"a":null}]})";
  ASSERT_EQ(ecrire(c, k.jeton, "/documents/ressources/entreprise", 0, brut).statut, 200);
  auto r = c.get("/documents", k.jeton);
  EXPECT_NE(r.brut.find("\"contenu\":" + brut), std::string::npos) << r.brut;
  // Keys with characters that need encoding in the path.
  ASSERT_EQ(c.appeler("PUT", "/documents/affaires-ordre/liste%20%C3%A9/x", corpsDocument(0, "[]"), k.jeton).statut,
            200);
  EXPECT_EQ(parIdentifiant(c.get("/documents", k.jeton)).count("affaires-ordre|liste é/x"), 1u);
}

// A browser accepts "br": the answer must still come quickly, so it is gzip
// (fast) and holds exactly what the uncompressed answer holds.
TEST(Documents, UnGrandTirageEstCompresseEnGzipMemeQuandBrEstAccepte) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "compression");
  std::string grand = "[";
  for (int i = 0; i < 5000; ++i) grand += (i ? ",\"" : "\"") + std::to_string(i) + " m² de dallage\"";
  grand += "]";
  ASSERT_EQ(ecrire(c, k.jeton, "/documents/metre/a", 0, grand).statut, 200);
  // Enough documents for the pull to be sent in several parts, compressed as one stream.
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(ecrire(c, k.jeton, "/documents/prix/p" + std::to_string(i), 0, grand).statut, 200);
  Reponse simple = c.get("/documents", k.jeton);
  Reponse compresse = c.appeler("GET", "/documents", {}, k.jeton, {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_EQ(compresse.statut, 200);
  auto encodage = compresse.entetes.find("Content-Encoding");
  ASSERT_NE(encodage, compresse.entetes.end());
  EXPECT_EQ(encodage->second, "gzip");
  EXPECT_EQ(compresse.corps, simple.corps);
  EXPECT_EQ(parIdentifiant(compresse)["metre|a"]["contenu"], json::parse(grand));
}

TEST(Documents, LesDixTypesEtRienDAutre) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "types");
  for (const char* type : {"affaire", "affaires-ordre", "metre", "prix", "situations", "couts", "versions",
                           "ressources", "parametres", "modeles"})
    EXPECT_EQ(ecrire(c, k.jeton, std::string("/documents/") + type + "/k", 0, "{}").statut, 200) << type;
  auto inconnu = ecrire(c, k.jeton, "/documents/secrets/k", 0, "{}");
  EXPECT_EQ(inconnu.statut, 400);
  EXPECT_EQ(inconnu.corps.value("champ", ""), "type");
}

TEST(Documents, CorpsMalFormesRefusesSansRienEcrire) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "malforme");
  struct Cas {
    std::string corps, champ;
  };
  const std::vector<Cas> cas = {
      {"", ""},
      {"{", ""},
      {"[]", ""},
      {"\"texte\"", ""},
      {R"({"version":0,"contenu":{}} x)", ""},
      {"{\"version\":0,\"contenu\":\"\xff\xfe\"}", ""},  // not UTF-8
      {R"({"contenu":{}})", "version"},
      {R"({"version":"0","contenu":{}})", "version"},
      {R"({"version":-1,"contenu":{}})", "version"},
      {R"({"version":1.5,"contenu":{}})", "version"},
      {R"({"version":0})", "contenu"},
      {R"({"version":0,"contenu":{},"contenu":null})", "contenu"},
  };
  for (const auto& k2 : cas) {
    auto r = c.appeler("PUT", "/documents/metre/m", k2.corps, k.jeton);
    EXPECT_EQ(r.statut, 400) << k2.corps;
    EXPECT_EQ(r.code(), "demande_invalide") << k2.corps;
    EXPECT_EQ(r.corps.value("champ", ""), k2.champ) << k2.corps;
  }
  EXPECT_TRUE(c.get("/documents", k.jeton).corps["documents"].empty());

  // Other routes too: malformed JSON is refused, and the service is still there.
  for (const char* chemin : {"/auth/inscription", "/auth/connexion", "/invitations", "/auth/organisation"})
    EXPECT_EQ(c.appeler("POST", chemin, "{\"nom\":", k.jeton).code(), "demande_invalide") << chemin;
  EXPECT_EQ(c.appeler("PUT", "/organisation/partage", "[true]", k.jeton).code(), "demande_invalide");
  EXPECT_EQ(c.get("/auth/moi", k.jeton).statut, 200);
}

TEST(Documents, LimiteDeTailleDesCorps) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "taille");
  // 15 MB of content is accepted and comes back whole.
  std::string grand = "\"";
  grand.append(15'000'000, 'a').push_back('"');
  auto ok = ecrire(c, k.jeton, "/documents/metre/grand", 0, grand);
  ASSERT_EQ(ok.statut, 200) << ok.brut.substr(0, 200);
  auto lu = c.get("/documents", k.jeton);
  EXPECT_EQ(lu.corps["documents"][0]["contenu"].get<std::string>().size(), 15'000'000u);

  // Past 20 MiB: 413 with a JSON code, nothing stored.
  std::string trop = "\"";
  trop.append(20 * 1024 * 1024, 'b').push_back('"');
  auto refus = ecrire(c, k.jeton, "/documents/metre/trop", 0, trop);
  EXPECT_EQ(refus.statut, 413);
  EXPECT_EQ(refus.code(), "trop_volumineux");
  // Account routes take far less.
  json gros = {{"email", emailUnique("gros")}, {"motDePasse", std::string(2'000'000, 'x')}};
  auto refus2 = c.post("/auth/connexion", gros);
  EXPECT_EQ(refus2.statut, 413);
  EXPECT_EQ(refus2.code(), "trop_volumineux");
  EXPECT_EQ(c.get("/documents", k.jeton).corps["documents"].size(), 1u);
}

// Writers keep changing documents while a reader pulls with its cursor and writes
// too, moving its cursor past its own writes when the answer allows it: once the
// writers stop, a last pull must leave the reader with every final version.
TEST(Documents, DepuisNeManqueAucunChangementSousEcrituresConcurrentes) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "concurrence");
  constexpr int ecrivains = 4, ecrituresParEcrivain = 40;
  std::vector<std::thread> fils;
  for (int e = 0; e < ecrivains; ++e)
    fils.emplace_back([&, e] {
      Client w(servicePartage().port());
      for (int i = 0; i < ecrituresParEcrivain; ++i) {
        std::string cle = "e";
        cle += std::to_string(e) + "-" + std::to_string(i % 5);
        auto r = ecrire(w, k.jeton, "/documents/prix/" + cle, i / 5, std::to_string(i));
        ASSERT_EQ(r.statut, 200) << r.brut;
      }
    });

  std::map<std::string, json> vu;
  std::string curseur;
  auto tirer = [&] {
    auto r = c.get(curseur.empty() ? "/documents" : "/documents?depuis=" + curseur, k.jeton);
    ASSERT_EQ(r.statut, 200);
    for (auto& [id, d] : parIdentifiant(r))
      if (!vu.count(id) || vu[id]["version"] < d["version"]) vu[id] = d;
    curseur = r.corps["horodatage"];
  };
  auto ecrireSoiMeme = [&](int i) {
    auto r = ecrire(c, k.jeton, "/documents/prix/lecteur", i, std::to_string(i));
    ASSERT_EQ(r.statut, 200) << r.brut;
    vu["prix|lecteur"] = {{"type", "prix"}, {"cle", "lecteur"}, {"version", i + 1}, {"contenu", i}};
    if (r.corps["precedent"] == curseur) curseur = r.corps["horodatage"];
  };
  for (int i = 0; i < 30; ++i) {
    tirer();
    ecrireSoiMeme(i);
  }
  for (auto& f : fils) f.join();
  tirer();

  auto final = parIdentifiant(c.get("/documents", k.jeton));
  ASSERT_EQ(final.size(), static_cast<std::size_t>(ecrivains * 5 + 1));
  for (const auto& [id, d] : final) EXPECT_EQ(vu[id], d) << id;
}

}  // namespace
}  // namespace ovrelia::essais

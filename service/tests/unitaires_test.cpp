// Pieces of the service that are easier to pin down directly than over HTTP.
#include <gtest/gtest.h>

#include "http/corps_document.hpp"
#include "http/entree.hpp"
#include "http/erreur_api.hpp"
#include "http/tete_requete.hpp"

namespace ovrelia::service {
namespace {

TEST(CorpsDocument, GardeLeTexteExactDuContenu) {
  struct Cas {
    std::string corps;
    std::int64_t version;
    std::optional<std::string> contenu;
  };
  const std::vector<Cas> cas = {
      {R"({"version":3,"contenu":{"a":[1,2,{"b":"}"}]}})", 3, R"({"a":[1,2,{"b":"}"}]})"},
      {R"( { "contenu" : 123456789012345678901234567890 , "version" : 0 } )", 0, "123456789012345678901234567890"},
      {R"({"version":1,"contenu":"guillemet \" et \\"})", 1, R"("guillemet \" et \\")"},
      {R"({"version":2,"contenu":null})", 2, std::nullopt},
      {R"({"version":2,"autre":[{"x":1}],"contenu":false})", 2, "false"},
      {R"({"\u0076ersion":5,"contenu":[]})", 5, "[]"},
  };
  for (const auto& k : cas) {
    auto c = lireCorpsDocument(k.corps);
    EXPECT_EQ(c.version, k.version) << k.corps;
    EXPECT_EQ(c.contenu, k.contenu) << k.corps;
  }
}

// Each body must throw ErreurApi with status 400. champ names the field at fault, and it is empty
// when the body as a whole is unusable: empty, unterminated or null.
TEST(CorpsDocument, RefuseCeQuiNEstPasUnCorpsValide) {
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"", ""},
      {"{\"version\":1,\"contenu\":{}", ""},
      {"null", ""},
      {R"({"version":1})", "contenu"},
      {R"({"version":9223372036854775808,"contenu":1})", "version"},
      {R"({"version":true,"contenu":1})", "version"},
      {R"({"version":1,"version":2,"contenu":1})", "version"},
  };
  for (const auto& [corps, champ] : cas) {
    try {
      lireCorpsDocument(corps);
      ADD_FAILURE() << "accepté : " << corps;
    } catch (const ErreurApi& e) {
      EXPECT_EQ(e.statut, 400) << corps;
      EXPECT_EQ(e.champ.value_or(""), champ) << corps;
    }
  }
}

TEST(Entree, AdressesElectroniques) {
  for (const char* bonne : {"a@b.ci", "awa.kone+btp@entreprise.sn"}) EXPECT_TRUE(entree::emailValide(bonne)) << bonne;
  // Rejected in turn: empty, no dot in the domain, empty local part, doubled @, a space, a domain
  // starting with a dot, a trailing dot.
  for (const char* mauvaise : {"", "a@b", "@b.ci", "a@@b.ci", "a b@c.ci", "a@.ci", "a@b.ci."})
    EXPECT_FALSE(entree::emailValide(mauvaise)) << mauvaise;
}

}  // namespace
}  // namespace ovrelia::service

namespace {

using ovrelia::service::analyserTete;
using ovrelia::service::AnalyseTete;

// analyserTete is called with a limit of 4 header lines and 128 bytes. The five X lines exceed the
// first limit, and the 200-character value exceeds the second.
TEST(TeteRequete, CompleteIncompleteEtBornes) {
  using E = AnalyseTete::Etat;
  const std::string beaucoup = [] {
    std::string t = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 5; ++i) t += "X: a\r\n";
    return t + "\r\n";
  }();
  struct Cas {
    std::string octets;
    E etat;
    std::size_t taille;
    std::optional<std::size_t> longueur;
  } cas[] = {
      {"GET /ia HTTP/1.1\r\nHost: x\r\n", E::incomplete, 0, std::nullopt},
      {"PUT /documents/metre/a?x=1 HTTP/1.1\r\ncontent-LENGTH:  12 \r\n\r\n{\"a\"", E::complete, 61, 12},
      {"\r\nGET / HTTP/1.1\n\n", E::complete, 18, std::nullopt},
      {beaucoup, E::tropDEntetes, 0, std::nullopt},
      {"GET / HTTP/1.1\r\nX: " + std::string(200, 'a'), E::tropLongue, 0, std::nullopt},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", E::invalide, 0, std::nullopt},
  };
  for (const auto& c : cas) {
    auto a = analyserTete(c.octets, 4, 128);
    EXPECT_EQ(a.etat, c.etat) << c.octets;
    // Size and body length are only meaningful for a complete head.
    if (c.etat != E::complete) continue;
    EXPECT_EQ(a.taille, c.taille) << c.octets;
    EXPECT_EQ(a.longueurCorps, c.longueur) << c.octets;
  }
  auto put = analyserTete("PUT /documents/metre/a?x=1 HTTP/1.1\r\nExpect: 100-continue\r\n\r\n", 4, 128);
  EXPECT_EQ(put.methode, "PUT");
  // The query string is cut from the path, and Expect: 100-continue sets attendContinue.
  EXPECT_EQ(put.chemin, "/documents/metre/a");
  EXPECT_TRUE(put.attendContinue);
}

}  // namespace

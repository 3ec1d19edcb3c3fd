// The base catalogue: reference prices published only as aggregates of enough
// sharing organisations, candidates and search ranked, attachments kept per
// organisation.
#include <gtest/gtest.h>

#include <memory>

#include "support.hpp"

namespace ovrelia::essais {
namespace {

// Id of the base-catalogue reference that every test attaches its cement to.
const std::string kCiment = "depart-ciment45";  // "Ciment CPJ 45 (tonne)", in tonnes

// Builds a UUID-shaped id from n padded to 12 digits: 7 gives
// 00000000-0000-4000-8000-000000000007, which is 36 characters and fits the 40-byte buffer.
std::string idRessource(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", n);
  return buf;
}

// The company document with one XOF library holding `prix` for each resource.
json documentRessources(const std::vector<std::tuple<std::string, std::string, std::string, std::string>>& ressources) {
  // Every resource gets code MAT-001 and nature materiau. An empty valeur leaves the resource
  // unpriced, with no entry in the library's prix.
  json r = json::object(), ordre = json::array(), prix = json::object();
  for (const auto& [id, designation, unite, valeur] : ressources) {
    r[id] = {{"id", id}, {"code", "MAT-001"}, {"designation", designation}, {"unite", unite}, {"nature", "materiau"}};
    ordre.push_back(id);
    if (!valeur.empty()) prix[id] = {{"valeur", valeur}, {"majLe", "2026-06-01T10:00:00.000Z"}};
  }
  return {{"ressources", r},
          {"ordreRessources", ordre},
          {"bibliotheques", {{"b", {{"id", "b"}, {"nom", "Abidjan"}, {"devise", "XOF"}, {"prix", prix}}}}},
          {"ordreBibliotheques", {"b"}}};
}

void ecrireRessources(Client& c, const Compte& k, const json& doc) {
  // Version 0 creates the company document; every test here writes it once per account.
  auto r = c.appeler("PUT", "/documents/ressources/entreprise", json{{"version", 0}, {"contenu", doc}}.dump(), k.jeton);
  ASSERT_EQ(r.statut, 200) << r.brut;
}

// Turns the organisation's sharing on or off; only sharing organisations feed the reference
// aggregates.
void partager(Client& c, const Compte& k, bool oui) {
  ASSERT_EQ(c.put("/organisation/partage", {{"partage", oui}}, k.jeton).statut, 204);
}

TEST(Catalogue, ReferencePricesNeedFiveSharingOrganisationsAndNeverShowOneOfThem) {
  Service s(nouvelleBase(), {"--intervalle-references", "0"});
  Client c(s.port());
  // Six organisations price the same cement; the sixth, with an odd price, does not share.
  const std::vector<std::string> prix = {"90000", "94000", "95000", "96000", "100000", "777777"};
  std::vector<Compte> k;
  for (std::size_t i = 0; i < prix.size(); ++i) {
    k.push_back(inscrire(c, "ref" + std::to_string(i)));
    ecrireRessources(c, k[i], documentRessources({{idRessource(1), "Ciment 45", "t", prix[i]}}));
    auto r =
        c.put("/rattachements/" + idRessource(1), {{"ressourceRefId", kCiment}, {"facteurUnite", "1"}}, k[i].jeton);
    ASSERT_EQ(r.statut, 204) << r.brut;
    // Only the first five share, so 777777 must never reach the aggregates.
    if (i < 5) partager(c, k[i], true);
  }
  auto lu = c.get("/rattachements", k[0].jeton);
  ASSERT_EQ(lu.statut, 200);
  ASSERT_EQ(lu.corps["rattachements"].size(), 1u);
  const json& ref = lu.corps["rattachements"][0]["reference"];
  EXPECT_EQ(ref["devise"], "XOF");
  // The sorted shared prices are 90000, 94000, 95000, 96000 and 100000: the third is the median,
  // and the second and fourth are p25 and p75.
  EXPECT_EQ(ref["mediane"], "95000");
  EXPECT_EQ(ref["p25"], "94000");
  EXPECT_EQ(ref["p75"], "96000");
  // Five organisations, the fewest that publish anything, come with confiance faible.
  EXPECT_EQ(ref["nbOrganisations"], 5);
  EXPECT_EQ(ref["confiance"], "faible");

  // No answer names another organisation or carries the non-sharing one's price.
  auto recherche = c.get("/catalogue/universel?q=ciment", k[0].jeton);
  // Neither the read nor the search may carry the non-sharing price, or any other organisation's
  // id or email.
  for (const Reponse* r : {&lu, &recherche}) {
    EXPECT_EQ(r->brut.find("777777"), std::string::npos);
    for (std::size_t i = 1; i < k.size(); ++i) {
      EXPECT_EQ(r->brut.find(k[i].organisationId), std::string::npos);
      EXPECT_EQ(r->brut.find(k[i].email), std::string::npos);
    }
  }

  // One of the five stops sharing: four are not enough, nothing is published any more.
  partager(c, k[4], false);
  auto apres = c.get("/rattachements", k[0].jeton);
  ASSERT_EQ(apres.statut, 200);
  // With four sharers left, the attachment has no reference key at all, and the search item's
  // reference is null.
  EXPECT_FALSE(apres.corps["rattachements"][0].contains("reference"));
  // CPJ%2045 is the query CPJ 45 in URL encoding.
  auto item = c.get("/catalogue/universel?q=" + std::string("CPJ%2045"), k[0].jeton);
  ASSERT_FALSE(item.corps["resultats"].empty());
  EXPECT_TRUE(item.corps["resultats"][0]["reference"].is_null());
}

TEST(Catalogue, PricesAreTakenPerReferenceUnitThroughTheFactor) {
  Service s(nouvelleBase(), {"--intervalle-references", "0"});
  Client c(s.port());
  std::vector<Compte> k;
  // Each organisation buys cement in 50 kg bags: a bag is 0.05 of the reference tonne,
  // so a bag at 4 800 puts the tonne at 96 000.
  for (int i = 0; i < 5; ++i) {
    k.push_back(inscrire(c, "sac" + std::to_string(i)));
    ecrireRessources(c, k.back(), documentRessources({{idRessource(7), "Ciment sac 50 kg", "u", "4800"}}));
    ASSERT_EQ(c.put("/rattachements/" + idRessource(7), {{"ressourceRefId", kCiment}, {"facteurUnite", "0.05"}},
                    k.back().jeton)
                  .statut,
              204);
    partager(c, k.back(), true);
  }
  auto lu = c.get("/rattachements", k[0].jeton);
  // All five bags are priced alike, so the median is 4800 / 0.05 = 96000; the factor is returned
  // as the text it was given.
  EXPECT_EQ(lu.corps["rattachements"][0]["reference"]["mediane"], "96000");
  EXPECT_EQ(lu.corps["rattachements"][0]["facteurUnite"], "0.05");
}

TEST(Catalogue, CandidatesAndSearchAreRanked) {
  Client c(servicePartage().port());
  Compte k = inscrire(c, "candidats");
  ecrireRessources(c, k, documentRessources({{idRessource(2), "Ciment CPJ 45", "t", ""}}));
  auto r = c.get("/rattachements/candidats?ressourceId=" + idRessource(2), k.jeton);
  ASSERT_EQ(r.statut, 200);
  ASSERT_FALSE(r.corps["candidats"].empty());
  const json& premier = r.corps["candidats"][0];
  // The resource is already in tonnes, so the best candidate is the cement reference with factor
  // 1.
  EXPECT_EQ(premier["ressourceRefId"], kCiment);
  EXPECT_EQ(premier["facteur"], "1");
  // Scores must never rise down the list; starting at 2 lets the first score be anything up to 2.
  double precedent = 2;
  for (const json& x : r.corps["candidats"]) {
    EXPECT_LE(x["score"].get<double>(), precedent);
    precedent = x["score"].get<double>();
  }
  // A search text replaces the designation.
  auto sable = c.get("/rattachements/candidats?ressourceId=" + idRessource(2) + "&q=sable", k.jeton);
  ASSERT_FALSE(sable.corps["candidats"].empty());
  EXPECT_NE(sable.corps["candidats"][0]["designation"].get<std::string>().find("Sable"), std::string::npos);
  // An id with no resource in the organisation's document is ressource_inconnue.
  EXPECT_EQ(c.get("/rattachements/candidats?ressourceId=" + idRessource(99), k.jeton).code(), "ressource_inconnue");

  auto recherche = c.get("/catalogue/universel?q=ciment", k.jeton);
  ASSERT_EQ(recherche.statut, 200);
  ASSERT_FALSE(recherche.corps["resultats"].empty());
  // Every search result carries a reference key, which is null when no aggregate is published.
  for (const json& x : recherche.corps["resultats"]) EXPECT_TRUE(x.contains("reference"));
  EXPECT_NE(recherche.corps["resultats"][0]["designation"].get<std::string>().find("Ciment"), std::string::npos);
  auto mo = c.get("/catalogue/universel?q=ciment&nature=main_oeuvre", k.jeton);
  for (const json& x : mo.corps["resultats"]) EXPECT_EQ(x["nature"], "main_oeuvre");
  // A one-character query returns no results rather than an error, while an unknown nature is a
  // 400.
  EXPECT_TRUE(c.get("/catalogue/universel?q=c", k.jeton).corps["resultats"].empty());  // one character
  EXPECT_EQ(c.get("/catalogue/universel?q=ciment&nature=autre", k.jeton).statut, 400);

  // The proposal for the unattached resource is its best match by similarity.
  auto p = c.get("/rattachements/propositions", k.jeton);
  // Exactly one proposal, for the only unattached resource, found by similarity.
  ASSERT_EQ(p.corps["propositions"].size(), 1u);
  EXPECT_EQ(p.corps["propositions"][0]["source"], "similarite");
  EXPECT_EQ(p.corps["propositions"][0]["candidat"]["ressourceRefId"], kCiment);
  // Asked for the AI when none answers: similarity alone, and the client is told.
  EXPECT_EQ(c.get("/rattachements/propositions?ia=1", k.jeton).corps["erreurIa"], true);
}

TEST(Catalogue, AttachmentsBelongToTheirOrganisation) {
  Client c(servicePartage().port());
  Compte a = inscrire(c, "rattache-a");
  Compte b = inscrire(c, "rattache-b");
  ecrireRessources(c, a, documentRessources({{idRessource(3), "Ciment", "t", "95000"}}));
  ecrireRessources(c, b, documentRessources({{idRessource(4), "Sable", "m³", ""}}));
  const json corps = {{"ressourceRefId", kCiment}, {"facteurUnite", "1"}};
  ASSERT_EQ(c.put("/rattachements/" + idRessource(3), corps, a.jeton).statut, 204);

  // B sees none of A's attachments.
  EXPECT_TRUE(c.get("/rattachements", b.jeton).corps["rattachements"].empty());
  // B cannot attach or detach A's resource: it does not exist for B.
  EXPECT_EQ(c.put("/rattachements/" + idRessource(3), corps, b.jeton).code(), "ressource_inconnue");
  // Deleting through B answers 204 yet removes nothing: A still has its attachment afterwards.
  EXPECT_EQ(c.del("/rattachements/" + idRessource(3), b.jeton).statut, 204);
  EXPECT_EQ(c.get("/rattachements", a.jeton).corps["rattachements"].size(), 1u);

  struct Cas {
    json corps;
    int statut;
    const char* code;
  };
  // A factor must be a positive plain decimal: zero, a negative, nine decimals and exponent
  // notation all get 400, and an unknown reference gets 404.
  const Cas refus[] = {
      {{{"ressourceRefId", kCiment}, {"facteurUnite", "0"}}, 400, "demande_invalide"},
      {{{"ressourceRefId", kCiment}, {"facteurUnite", "-2"}}, 400, "demande_invalide"},
      {{{"ressourceRefId", kCiment}, {"facteurUnite", "1.123456789"}}, 400, "demande_invalide"},
      {{{"ressourceRefId", kCiment}, {"facteurUnite", "1e3"}}, 400, "demande_invalide"},
      {{{"ressourceRefId", "inconnue"}, {"facteurUnite", "1"}}, 404, "reference_inconnue"},
  };
  for (const Cas& x : refus) {
    auto r = c.put("/rattachements/" + idRessource(3), x.corps, a.jeton);
    EXPECT_EQ(r.statut, x.statut) << x.corps.dump();
    EXPECT_EQ(r.code(), x.code) << x.corps.dump();
  }
  // A reader can list the attachment but gets lecture_seule when writing one.
  Compte lecteur = inviterNouveau(c, a, "lecteur");
  EXPECT_EQ(c.put("/rattachements/" + idRessource(3), corps, lecteur.jeton).code(), "lecture_seule");
  EXPECT_EQ(c.get("/rattachements", lecteur.jeton).corps["rattachements"].size(), 1u);

  // Deleting as A, the owner, does empty the list.
  ASSERT_EQ(c.del("/rattachements/" + idRessource(3), a.jeton).statut, 204);
  EXPECT_TRUE(c.get("/rattachements", a.jeton).corps["rattachements"].empty());
}

}  // namespace
}  // namespace ovrelia::essais

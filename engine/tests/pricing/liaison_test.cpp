/*
 * Checks the automatic linking of postes to ouvrages. A poste's designation and unit are scored
 * against a catalogue, and thresholds turn the scores into candidates, a proposal and a sure
 * match. CatalogueLiaison is built once over the candidates and queried per poste. Its prepared
 * scoring is compared with the free function proximites on the same inputs. posteALier is checked
 * alone on raw pricing records to tell which postes still lack a dry cost.
 */
#include "pricing/liaison_automatique.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

TEST(LiaisonAutomatique, CandidatesProposalAndSureMatchByThreshold) {
  struct Cas {
    const char* designation;
    const char* unite;
    std::vector<std::string> candidats;  // expected, best first
    const char* propose;                 // "" when none
    bool sur;
  };
  // Each candidate is id, designation and unit; the blank one appears in no expected list.
  const std::vector<Candidat> ouvrages = {
      {"beton", "Béton armé pour poteaux", "m³"},
      {"enduit", "Enduit ciment extérieur", "m²"},
      {"agglo20", "Agglos creux de 20 cm", "m²"},
      {"glycero", "Peinture glycéro menuiseries", "m²"},
      {"vide", "", ""},
  };
  // Per the rows, a proposal needs a score above 0.27 and is made at 0.4, while a sure match needs
  // more than 0.58. A unit mismatch multiplies the score by 0.4.
  const Cas cas[] = {
      {"Béton armé poteaux", "m3", {"beton"}, "beton", true},          // same words, same unit: 1
      {"Béton armé poteaux", "m²", {"beton"}, "beton", false},         // unit penalty: 0.4, proposed only
      {"Béton armé poteaux", "", {"beton"}, "beton", true},            // no unit on the poste is compatible
      {"Enduit ciment intérieur", "m²", {"enduit"}, "enduit", false},  // (2/4 + 2/3) / 2 ≈ 0.58
      {"Agglos creux de 15 cm", "m²", {"agglo20"}, "agglo20", false},  // numbers not shared: halved to 0.5
      {"Peinture acrylique façade", "m²", {"glycero"}, "", false},     // (1/5 + 1/3) / 2 ≈ 0.27: candidate only
      {"Peinture acrylique façade", "m³", {}, "", false},              // 0.27 x 0.4 < 0.15: nothing
      {"Fouille en rigole", "m³", {}, "", false},
      {"", "m³", {}, "", false},
  };
  CatalogueLiaison catalogue(ouvrages);
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.designation) + " " + c.unite);
    // The poste is given as id, designation and unit, and the candidates come back best first.
    LiaisonProposee l = catalogue.proposer({"p", c.designation, c.unite});
    std::vector<std::string> ids;
    for (const Score& s : l.candidats) {
      // Each returned candidate must reach the candidate threshold.
      EXPECT_GE(s.score, kSeuilCandidat);
      ids.push_back(s.id);
    }
    EXPECT_EQ(ids, c.candidats);
    EXPECT_EQ(l.propose, c.propose);
    EXPECT_EQ(l.sur, c.sur);
  }
}

TEST(LiaisonAutomatique, PreparedCatalogueScoresAsTheRefinedSimilarity) {
  // The prepared words must give exactly the scores of `proximites`, ties in catalogue order.
  std::vector<Candidat> ouvrages;
  // Texts 3 and 4 are identical, so equal scores show the tie order. Units alternate by index, m²
  // for even and m³ for odd.
  const char* textes[] = {"Béton de propreté dosé à 150 kg/m³",
                          "Béton armé pour semelles, dosé à 350 kg/m³",
                          "Béton armé pour poteaux, dosé à 350 kg/m³",
                          "Chape ciment lissée 4 cm",
                          "Chape ciment lissée 4 cm",
                          "Maçonnerie agglos creux 15 cm"};
  for (std::size_t i = 0; i < std::size(textes); ++i)
    ouvrages.push_back({"o" + std::to_string(i), textes[i], i % 2 ? "m³" : "m²"});
  CatalogueLiaison catalogue(ouvrages);
  // Each poste is tried with each unit, including none, and the top three are compared in order.
  for (const char* poste : {"Béton armé dosé à 350 kg pour poteaux", "Chape lissée de 4 cm", "Agglos 15", "œuvre"}) {
    for (const char* unite : {"m³", "m²", ""}) {
      SCOPED_TRACE(std::string(poste) + " " + unite);
      auto attendus = proximites(poste, unite, ouvrages, 3);
      auto obtenus = catalogue.proximites(poste, unite, 3);
      ASSERT_EQ(obtenus.size(), attendus.size());
      for (std::size_t i = 0; i < attendus.size(); ++i) {
        EXPECT_EQ(obtenus[i].id, attendus[i].id);
        EXPECT_DOUBLE_EQ(obtenus[i].score, attendus[i].score);
      }
    }
  }
}

TEST(LiaisonAutomatique, WhichPostesStillNeedADryCost) {
  struct Cas {
    const char* json;
    bool aLier;
  };
  // A record needs linking when it has neither a linked ouvrage nor its own composition, or when a
  // direct or subcontracted dry cost is blank or only spaces. An ouvrageId does not exempt a
  // subcontracted poste whose dry cost is empty.
  const Cas cas[] = {
      {R"({})", true},  // no record: source ouvrage, nothing linked
      {R"({"source":"ouvrage","ouvrageId":null,"composition":null})", true},
      {R"({"source":"ouvrage","ouvrageId":"o1"})", false},
      {R"({"source":"ouvrage","ouvrageId":null,"composition":[]})", false},  // its own copy
      {R"({"source":"direct","debourse":""})", true},
      {R"({"source":"direct","debourse":"  "})", true},
      {R"({"source":"direct","debourse":"1500"})", false},
      {R"({"source":"sous_traitance","debourse":"","ouvrageId":"o1"})", true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(posteALier(Valeur::depuisJson(c.json)), c.aLier);
  }
}

}  // namespace
}  // namespace ovrelia

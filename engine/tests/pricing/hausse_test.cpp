// Price escalation: the rise rules, the price series and the simulation's
// extra cost and new totals.
#include "pricing/hausse.hpp"
#include "pricing/commun.hpp"
#include "pricing/ouvrages.hpp"
#include "pricing/tarification.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// A bare resource record holding only what the rise rules read: nature, code and designation.
Valeur ressourceDe(const char* nature, const char* code, const char* designation) {
  return Valeur::objet({{"nature", Valeur(nature)}, {"code", Valeur(code)}, {"designation", Valeur(designation)}});
}

// Each rule is nature, word and percent. The nature toutes matches any resource, and the word is
// looked for in code and designation regardless of case and surrounding blanks. A rule whose
// percent is blank or unreadable is skipped, even when it comes first.
TEST(Hausse, TheFirstRuleWithAReadablePercentThatMatchesGivesItsPercent) {
  const Valeur acier = ressourceDe("materiau", "MAT-004", "Acier Haute Adhérence HA (tous diamètres)");
  const Valeur fer = ressourceDe("materiau", "MAT-005", "Fer à béton HA 8 (barre 12 m)");
  const Valeur macon = ressourceDe("main_oeuvre", "MO-001", "Maçon");
  struct Cas {
    const char* nom;
    std::vector<RegleHausse> regles;
    // Refers to one of the local records above, which outlive the table.
    const Valeur& ressource;
    const char* attendu;  // nullptr: no rule applies
  };
  const Cas cas[] = {
      {"accents and case ignored", {{"materiau", " ACIER ", "15"}}, acier, "15"},
      {"word absent from code and designation", {{"materiau", "acier", "15"}}, fer, nullptr},
      {"the word may be in the code", {{"toutes", "mat-005", "3"}}, fer, "3"},
      {"first matching rule wins", {{"toutes", "", "5"}, {"materiau", "", "20"}}, acier, "5"},
      {"other nature skipped", {{"materiau", "", "20"}, {"toutes", "", "2"}}, macon, "2"},
      {"blank percent ignored even first", {{"toutes", "", ""}, {"materiau", "", "7"}}, acier, "7"},
      {"a minus alone counts as blank", {{"toutes", "", "-"}, {"materiau", "", "7"}}, acier, "7"},
      {"unreadable counts as blank", {{"toutes", "", "1.2.3"}}, acier, nullptr},
      {"leading plus accepted", {{"toutes", "", "+8"}}, acier, "8"},
      {"comma read as a point", {{"toutes", "", "-2,5"}}, acier, "-2.5"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Empty when no rule applies; otherwise the percent normalised, so +8 reads 8 and -2,5 reads
    // -2.5.
    auto p = regleApplicable(c.regles, c.ressource);
    if (!c.attendu) {
      EXPECT_FALSE(p);
    } else {
      ASSERT_TRUE(p);
      EXPECT_EQ(p->toString(), c.attendu);
    }
  }
}

// 650 at 10 % gives 715, 1150 at -5 % gives 1092.5, and 3 at +33.3 % gives 3.999 with no rounding.
// A blank, lone minus or zero percent, or an unreadable value, returns the value text unchanged.
TEST(Hausse, RaisingAValueKeepsFullPrecisionAndLeavesItAloneWithoutAPercent) {
  const std::pair<std::pair<const char*, const char*>, const char*> cas[] = {
      {{"650", "10"}, "715"}, {{"1150", "-5"}, "1092.5"}, {{"3", "+33.3"}, "3.999"}, {{"650", ""}, "650"},
      {{"650", "-"}, "650"},  {{"650", "0"}, "650"},      {{"abc", "10"}, "abc"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(majorerPourcent(entree.first, entree.second), attendu);
}

// Three prices are set in turn. The series lists the two earlier ones from the history, oldest
// first, then the current price; a price set without a source reads as saisie.
TEST(Hausse, ThePriceSeriesIsTheHistoryThenTheCurrentPrice) {
  Valeur e = test::etatAvecBibliotheque();
  e = fixerPrix(e, "bib", "r", "100", "2026-01-01T00:00:00.000Z", "tarif");
  e = fixerPrix(e, "bib", "r", "90", "2026-02-01T00:00:00.000Z");
  e = fixerPrix(e, "bib", "r", "120", "2026-03-01T00:00:00.000Z", "reference");
  Valeur serie = serieHistorique(e["bibliotheques"]["bib"]["prix"]["r"]);
  EXPECT_EQ(serie.enJson(), R"([{"date":"2026-01-01T00:00:00.000Z","source":"tarif","valeur":"100"},)"
                            R"({"date":"2026-02-01T00:00:00.000Z","source":"saisie","valeur":"90"},)"
                            R"({"date":"2026-03-01T00:00:00.000Z","source":"reference","valeur":"120"}])");
  // A null entry gives an empty series.
  EXPECT_TRUE(serieHistorique(Valeur()).elements().empty());
}

// One affaire: a poste of quantity 10 priced by an ouvrage of 100 kg of steel
// at 650 with 8 % loss, plus a poste at a direct dry cost.
struct Affaire {
  // Take-off, pricing record and resources record of one affaire, whose library is bib.
  Valeur metre = metreVide();
  Valeur prix = prixParDefaut();
  Valeur ressources = test::etatAvecBibliotheque();
};

// prixAcier lets a test rebuild the same affaire with the steel already raised: 715 is 650 plus 10
// %.
Affaire affaireAcier(const char* prixAcier = "650") {
  Affaire a;
  test::ressource(a.ressources, "acier", "materiau", "kg", prixAcier);
  test::ressource(a.ressources, "macon", "main_oeuvre", "h", "1000");
  // One sequential generator gives ids to the ouvrage and then to each of its lines.
  auto ids = test::idsSequentiels("o");
  Creee o = creerOuvrage(a.ressources, ids, Valeur::objet({{"designation", Valeur("Poteau")}, {"unite", Valeur("u")}}));
  a.ressources = o.etat;
  // Adds 100 kg of steel with 8 % loss and 2 h of mason with none. The etat returned by
  // ajouterLigne must be used by modifierLigne, or the new line would not be there to fill.
  for (auto [rid, q, perte] : {std::tuple{"acier", "100", "8"}, std::tuple{"macon", "2", ""}}) {
    auto l = ajouterLigne(a.ressources, o.id, ids);
    a.ressources =
        modifierLigne(l->etat, o.id, l->id,
                      Valeur::objet({{"ressourceId", Valeur(rid)}, {"quantite", Valeur(q)}, {"perte", Valeur(perte)}}));
  }
  a.metre = test::lot(a.metre, "L", std::string(kRacine));
  a.metre = test::poste(a.metre, "P", "L", "u", "10");
  a.metre = test::poste(a.metre, "D", "L", "u", "3");
  // P is priced by the ouvrage. D has a direct dry cost of 5000, which a resource rule does not
  // change.
  a.prix = lierOuvrage(a.prix, "P", o.id);
  a.prix =
      modifierTarification(a.prix, "D", Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("5000")}}));
  return a;
}

// The id fills the first two fields. The status picks the row: remise gives a frozen row,
// brouillon a study row and perdue no row.
AffaireSimulee simulee(const std::string& id, const char* statut, const Affaire& a) {
  return {id, id, statut, {id, a.metre, a.prix, a.ressources, parametresParDefaut(), Valeur()}};
}

TEST(Hausse, SimulationGivesLostMarginForFrozenAffairesAndNewTotalsForStudies) {
  const Affaire a = affaireAcier();
  const std::vector<RegleHausse> regles{{"materiau", "acier", "10"}};
  Valeur lignes = simulerHausse(
      {simulee("remise", "remise", a), simulee("perdue", "perdue", a), simulee("etude", "brouillon", a)}, regles);
  ASSERT_EQ(lignes.elements().size(), 2u);  // a lost affaire is not shown
  const Valeur& fige = lignes.elements()[0];
  EXPECT_EQ(texteDe(fige, "groupe"), "fige");
  // 10 x 100 x 1.08 x 65: the increase alone, at dry cost.
  EXPECT_EQ(texteDe(fige, "surcout"), "70200");
  EXPECT_EQ(fige["postesHorsCalcul"].enJson(), "1");  // the direct poste
  // A frozen affaire gets no new total, only the extra cost on top of its current total.
  EXPECT_TRUE(fige["totalApres"].estNull());
  EXPECT_FALSE(fige["totalAvant"].estNull());

  // A study's new total is the DQE with the raised price, through K and rounding.
  const Valeur& etude = lignes.elements()[1];
  EXPECT_EQ(texteDe(etude, "groupe"), "etude");
  Chiffrage releve;
  // The expected total is a full costing of the affaire rebuilt with steel at 715, so the
  // simulated total must agree through K and rounding.
  releve.actualiser(test::entrees(a.metre, a.prix, affaireAcier("715").ressources));
  EXPECT_EQ(texteDe(etude, "totalApres"), releve.dqe().totalHt.toString());
  EXPECT_NE(texteDe(etude, "totalApres"), texteDe(etude, "totalAvant"));

  // No readable percent: no table.
  EXPECT_TRUE(simulerHausse({simulee("etude", "brouillon", a)}, {{"toutes", "", "-"}}).elements().empty());
}

TEST(Hausse, TheRaisedRecordRaisesLibraryPricesAndProjectOverrides) {
  Affaire a = affaireAcier();
  // An override of 700 for aff becomes 770 under the same 10 %.
  a.ressources = fixerSurcharge(a.ressources, "aff", "acier", "700");
  Valeur r = ressourcesMajorees(a.ressources, {{"materiau", "", "10"}});
  EXPECT_EQ(texteDe(r["bibliotheques"]["bib"]["prix"]["acier"], "valeur"), "715");
  EXPECT_EQ(texteNombre(r["surcharges"]["aff"]["acier"]), "770");
  EXPECT_EQ(texteDe(r["bibliotheques"]["bib"]["prix"]["macon"], "valeur"), "1000");  // labour: no rule
}

}  // namespace
}  // namespace ovrelia

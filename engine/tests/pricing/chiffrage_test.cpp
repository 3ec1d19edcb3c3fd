// The priced take-off recomputes only what changed: after every edit below,
// the incremental result must equal a computation made from scratch.
#include "pricing/chiffrage.hpp"
#include "documents/dqe.hpp"
#include "pricing/catalogue_depart.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "pricing/vues.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

#include <set>

namespace ovrelia {
namespace {

struct Documents {
  Valeur metre = metreVide();
  Valeur prix = prixParDefaut();
  Valeur ressources = test::etatAvecBibliotheque();
  Valeur parametres = parametresParDefaut();
};

// Two lots of postes priced through the starter ouvrages, with measured lines.
Documents documents(int postesParLot = 6) {
  // Builds lots L0 and L1 under the root, each with postesParLot postes named like L0P3 and three
  // measured lines per poste named like L0P3-2.
  Documents d;
  auto ids = test::idsSequentiels("c");
  // The starter catalogue adds ouvrages to library "bib"; ids prefixed "c" stay apart from those
  // drawn later with prefix "n".
  d.ressources = catalogueDeDepart(d.ressources, "bib", ids, test::kMaintenant).etat;
  // Reference into d.ressources, taken after the assignment above so it sees the starter ouvrages;
  // d.ressources is not reassigned while it is in use.
  const auto& ouvrages = d.ressources["ordreOuvrages"].elements();
  for (int l = 0; l < 2; ++l) {
    std::string lot = "L";
    lot += std::to_string(l);
    d.metre = test::lot(d.metre, lot, std::string(kRacine));
    for (int p = 0; p < postesParLot; ++p) {
      std::string poste = lot + "P" + std::to_string(p);
      // Odd postes are in m² and even ones in m³, so both units get priced.
      d.metre = test::poste(d.metre, poste, lot, p % 2 ? "m²" : "m³");
      for (int k = 0; k < 3; ++k) {
        // Lengths are 2.5, 3.5 and 4.5, and the width uses a decimal comma, so the measurement
        // parser sees both separators.
        d.metre = test::ligne(d.metre, poste + "-" + std::to_string(k), poste,
                              Valeur::objet({{"longueur", Valeur(std::to_string(k + 2) + ".5")},
                                             {"largeur", Valeur("1,2")},
                                             {"hauteur", Valeur("0.3")}}));
      }
      // Index l * 6 + p wraps over the ouvrage list; with six postes per lot, L1 continues where
      // L0 stopped, e.g. L1P2 takes entry 8 modulo the list size.
      d.prix = lierOuvrage(d.prix, poste, ouvrages[static_cast<std::size_t>(l * 6 + p) % ouvrages.size()].texte());
    }
  }
  return d;
}

// Joins the price view and the DQE as JSON so one string comparison checks both outputs.
std::string resultat(Chiffrage& c) { return vuePrix(c).enJson() + dqeEnValeur(c).enJson(); }

// A fresh Chiffrage has nothing cached, so its result is the reference for the incremental one.
std::string depuisZero(const Documents& d) {
  Chiffrage c;
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  return resultat(c);
}

// The edits accumulate: each applies to the documents the previous ones left, and the same
// Chiffrage is updated after each, so cached state from every earlier step is exercised.
TEST(Chiffrage, IncrementalResultsEqualAFullComputationAfterEachEdit) {
  Documents d = documents();
  Chiffrage c;
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  auto ids = test::idsSequentiels("n");
  using Edition = std::function<void(Documents&)>;
  const std::vector<std::pair<const char*, Edition>> editions = {
      {"ligne",
       [](Documents& x) {
         x.metre = modifierChamps(x.metre, Valeur::depuisJson(R"([{"id":"L0P0-1","champs":{"longueur":"7"}}])"));
       }},
      {"take-off read again, one ligne changed",
       [](Documents& x) {
         // The JSON round trip gives an equal take-off that shares no node with the cached one,
         // before one field changes.
         Valeur relu = Valeur::depuisJson(x.metre.enJson());
         x.metre = modifierChamps(relu, Valeur::depuisJson(R"([{"id":"L1P3-2","champs":{"hauteur":"0,45"}}])"));
       }},
      {"unite",
       [](Documents& x) {
         x.metre = modifierChamps(x.metre, Valeur::depuisJson(R"([{"id":"L1P1","champs":{"unite":"m³"}}])"));
       }},
      {"suppression ligne", [](Documents& x) { x.metre = supprimerNoeud(x.metre, "L0P2-0"); }},
      {"déduction", [&](Documents& x) { x.metre = ajouterLigneMetre(x.metre, std::string("L0P3"), ids, true)->metre; }},
      {"benefice de lot", [](Documents& x) { x.prix = fixerBeneficeLot(x.prix, "L1", "8"); }},
      {"poste déplacé sous un autre lot",
       [](Documents& x) { x.metre = indenter(deplacer(desindenter(x.metre, "L0P5"), "L0P5", 1), "L0P5"); }},
      {"prix d'une ressource",
       [](Documents& x) {
         // Whatever resource comes first in the library's order gets a high price, so every poste
         // using it changes.
         std::string ciment(x.ressources["ordreRessources"].elements()[0].texte());
         x.ressources = fixerPrix(x.ressources, "bib", ciment, "100000", "t");
       }},
      {"déboursé saisi",
       [](Documents& x) {
         x.prix = modifierTarification(x.prix, "L1P4",
                                       Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("1234.5")}}));
       }},
      {"arrondi",
       [](Documents& x) {
         // Selling prices now round up to a step of 100, a parameter every poste depends on.
         x.parametres = x.parametres.avec("arrondi", Valeur::depuisJson(R"({"pas":"100","sens":"superieur"})"));
       }},
      {"tva du projet", [](Documents& x) { x.prix = fixerTva(x.prix, "19.25"); }},
      {"quantité négative",
       [](Documents& x) {
         // A negative formula gives a negative quantity, on which both paths must still agree.
         x.metre = modifierChamps(x.metre, Valeur::depuisJson(R"([{"id":"L1P0-0","champs":{"formule":"-100"}}])"));
       }},
      {"lot supprimé", [](Documents& x) { x.metre = supprimerNoeud(x.metre, "L1"); }},
  };
  for (const auto& [nom, edition] : editions) {
    SCOPED_TRACE(nom);
    edition(d);
    c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
    EXPECT_EQ(resultat(c), depuisZero(d));
  }
}

// The generation only moves when something is recomputed, and each poste carries its own version.
TEST(Chiffrage, SameDocumentsChangeNothingAndOneLigneRecomputesOnePoste) {
  Documents d = documents();
  Chiffrage c;
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  unsigned long long g = c.generation();
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  EXPECT_EQ(c.generation(), g);

  // Lot rows of arbre() are skipped because c.poste is looked up by poste id.
  std::map<std::string, unsigned long long> versions;
  for (const LigneArbre& l : c.arbre()) {
    if (!l.lot) versions[l.id] = c.poste(l.id)->version;
  }
  d.metre = modifierChamps(d.metre, Valeur::depuisJson(R"([{"id":"L1P2-2","champs":{"largeur":"3"}}])"));
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  EXPECT_GT(c.generation(), g);
  int recalcules = 0;
  // Counts postes whose version moved; the largeur edit on a line of L1P2 must touch L1P2 alone.
  for (const auto& [id, v] : versions) recalcules += c.poste(id)->version != v;
  EXPECT_EQ(recalcules, 1);
  EXPECT_NE(c.poste("L1P2")->version, versions["L1P2"]);
}

// A take-off of several blocks of nodes: an edit is found node by node, a
// take-off read again from its text (nothing shared) is computed whole.
TEST(Chiffrage, LargeTakeOffEditedOrReadAgain) {
  // Sixty postes per lot gives 120 postes in all.
  Documents d = documents(60);
  Chiffrage c;
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  auto versions = [&] {
    std::map<std::string, unsigned long long> v;
    for (const LigneArbre& l : c.arbre()) {
      if (!l.lot) v[l.id] = c.poste(l.id)->version;
    }
    return v;
  };
  auto recalcules = [&](const std::map<std::string, unsigned long long>& avant) {
    int n = 0;
    for (const auto& [id, v] : avant) n += c.poste(id)->version != v;
    return n;
  };
  auto avant = versions();
  d.metre = modifierChamps(d.metre, Valeur::depuisJson(R"([{"id":"L1P42-1","champs":{"largeur":"3"}}])"));
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  EXPECT_EQ(recalcules(avant), 1);
  EXPECT_EQ(resultat(c), depuisZero(d));

  avant = versions();
  // The reparsed take-off shares no node with the cached one, so all 120 postes are recomputed,
  // not only those the price edits touch.
  d.metre = Valeur::depuisJson(d.metre.enJson());
  d.prix =
      fixerBeneficeLot(modifierTarification(d.prix, "L0P7", Valeur::objet({{"benefice", Valeur("2")}})), "L1", "25");
  // Dropping the tarification entry of three postes leaves them unpriced, which the sansPrix count
  // of 3 checks below.
  for (const char* sansEntree : {"L0P0", "L0P31", "L1P59"})
    d.prix = d.prix.avec("postes", d.prix["postes"].sans(sansEntree));
  c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
  EXPECT_EQ(recalcules(avant), 120);
  EXPECT_EQ(resultat(c), depuisZero(d));

  // Postes of one ouvrage share their price only where their K is the same:
  // each must be what pricing it alone gives.
  PrixProjet prix(d.ressources, "aff", d.prix, d.parametres);
  CalculDebourse debourse(prix);
  const ReglageArrondi arrondi = arrondiDe(d.parametres["arrondi"]);
  std::set<std::string> prixDifferents;
  for (const LigneArbre& l : c.arbre()) {
    if (l.lot) continue;
    SCOPED_TRACE(l.id);
    CalculPoste seul = calculPoste(d.prix, l.id, d.metre, d.parametres["k"], debourse, arrondi);
    const CalculPoste& chiffre = c.poste(l.id)->calcul;
    // Stops here when only one side has a price, so the dereferences below never see a null
    // pointer.
    ASSERT_EQ(seul.prix == nullptr, chiffre.prix == nullptr);
    EXPECT_EQ(chiffre.k->origineBenefice, seul.k->origineBenefice);
    if (!seul.prix) continue;
    EXPECT_EQ(chiffre.prix->pu, seul.prix->pu);
    prixDifferents.insert(chiffre.prix->pu.toString());
  }
  EXPECT_EQ(c.dqe().sansPrix, 3);
  EXPECT_GT(prixDifferents.size(), 12u);  // more prices than ouvrages: K tells them apart
}

// Totals are exact however large the amounts: sums beyond what 64-bit
// coefficients hold are taken again with the decimal additions.
TEST(Chiffrage, LotSubtotalsAndTotalOfLargeAndSmallAmounts) {
  // Each case lists postes as quantity and dry cost; the first two go under lot A, the rest at the
  // root.
  struct Cas {
    const char* nom;
    std::vector<std::pair<const char*, const char*>> postes;  // quantity, dry cost
    const char* lot;                                          // subtotal of lot A (the first two postes)
    const char* total;
  };
  // 123456789012345 x 987654.32 is about 1.2e20, above the roughly 9.2e18 a signed 64-bit integer
  // holds; the third case overflows the same way through its second poste.
  const std::vector<Cas> cas = {
      {"small", {{"12.5", "750.33"}, {"3", "0.5"}, {"1", "1000"}}, "9381", "10381"},
      {"beyond 64 bits",
       {{"123456789012345", "987654.32"}, {"2", "0.5"}, {"1", "1"}},
       "121932631001371072581",
       "121932631001371072582"},
      {"short then long",
       {{"1", "5"}, {"98765432109876543", "321.2"}, {"1", "7"}},
       "31723456793692345617",
       "31723456793692345624"},
  };
  for (const Cas& x : cas) {
    SCOPED_TRACE(x.nom);
    Documents d;
    d.metre = test::lot(metreVide(), "A", std::string(kRacine));
    for (std::size_t i = 0; i < x.postes.size(); ++i) {
      std::string id = "P" + std::to_string(i);
      d.metre = test::poste(d.metre, id, i < 2 ? "A" : std::string(kRacine), "u", x.postes[i].first);
      d.prix = modifierTarification(
          d.prix, id, Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur(x.postes[i].second)}}));
    }
    // All four K percentages at 0 make K equal 1, so each selling price equals its dry cost.
    d.prix = fixerK(fixerK(fixerK(fixerK(d.prix, "fraisChantier", "0"), "fraisGeneraux", "0"), "aleas", "0"),
                    "benefice", "0");
    // The step is 0.01, so the whole-number results come from the default library's currency, as
    // the DQE test below shows.
    d.parametres = d.parametres.avec("arrondi", Valeur::depuisJson(R"({"pas":"0.01","sens":"proche"})"));
    Chiffrage c;
    c.actualiser(test::entrees(d.metre, d.prix, d.ressources, d.parametres));
    // front() is lot A, the first row of the tree.
    EXPECT_EQ(c.arbre().front().sousTotal.toString(), x.lot);
    EXPECT_EQ(c.dqe().totalHt.toString(), x.total);
  }
}

TEST(Chiffrage, DqeTotalsFollowTheLibraryCurrencyAndTheCountryPack) {
  Documents d;
  d.metre = test::poste(metreVide(), "P", std::string(kRacine), "u", "12.5");
  d.prix =
      modifierTarification(d.prix, "P", Valeur::objet({{"source", Valeur("direct")}, {"debourse", Valeur("750.33")}}));
  d.prix =
      fixerK(fixerK(fixerK(fixerK(d.prix, "fraisChantier", "0"), "fraisGeneraux", "0"), "aleas", "0"), "benefice", "0");
  d.parametres = d.parametres.avec("arrondi", Valeur::depuisJson(R"({"pas":"0.01","sens":"proche"})"));
  Chiffrage c;
  // Kept so that only the library and the fiche change before the second update.
  EntreesChiffrage e = test::entrees(d.metre, d.prix, d.ressources, d.parametres);
  c.actualiser(e);
  EXPECT_EQ(c.dqe().totalHt.toString(), "9379");  // 12.5 x 750.33 = 9379.125, XOF
  // The library currency becomes EUR and the fiche country FR, so 9379.125 now keeps two decimals
  // and the document kind changes.
  e.ressources = modifierBibliotheque(d.ressources, "bib", Valeur::objet({{"devise", Valeur("EUR")}}));
  e.fiche = Valeur::objet({{"pays", Valeur("FR")}});
  c.actualiser(e);
  EXPECT_EQ(c.dqe().totalHt.toString(), "9379.13");
  EXPECT_EQ(c.dqe().document, "dpgf");
  EXPECT_EQ(c.dqe().tva.toString(), "1688.24");  // 18 % of the company, rounded once
}

}  // namespace
}  // namespace ovrelia

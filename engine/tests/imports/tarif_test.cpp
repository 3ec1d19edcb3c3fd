// The supplier price list: header recognition, the lines kept, matching with
// the catalogue, the comparison statuses and their order, the unit-error
// check on its boundaries, and applying the ticked rows.
#include <gtest/gtest.h>

#include "imports/tarifs/tarif_simple.hpp"
#include "tests/pricing/fixtures.hpp"

namespace ovrelia {
namespace {

// An empty string gives an absent cell (`nullopt`); any other string becomes a `Cellule` with that
// value.
LigneLue rangee(int n, std::vector<std::string> cellules) {
  LigneLue l;
  l.n = n;
  for (auto& c : cellules) l.cellules.push_back(c.empty() ? std::nullopt : std::optional<Cellule>(Cellule{.v = c}));
  return l;
}

// Rows are numbered from 1 in `n`, and `nbColonnes` is the width of the widest row.
FeuilleLue feuille(std::vector<std::vector<std::string>> lignes) {
  FeuilleLue f;
  f.nom = "Tarif";
  int n = 0;
  for (auto& l : lignes) {
    f.nbColonnes = std::max<int>(f.nbColonnes, static_cast<int>(l.size()));
    f.lignes.push_back(rangee(++n, std::move(l)));
  }
  return f;
}

TEST(Tarif, EnTeteReconnuParSesMots) {
  struct Cas {
    const char* nom;
    std::vector<std::vector<std::string>> lignes;
    int ligne;
    std::optional<int> code, designation, unite, prix;
  };
  // `ligne` is the 0-based header row, or -1 when none is found. With equally complete rows, the
  // first one wins. A row naming code, designation and unit but no price is never a header.
  const std::vector<Cas> cas = {
      {"troisième rangée",
       {{"Tarif 2026"}, {"Fournisseur : CIMAF"}, {"Réf.", "Désignation", "Unité", "Prix HT"}},
       2,
       0,
       1,
       2,
       3},
      {"P.U. et libellé", {{"N°", "Libellé article", "U", "P.U."}}, 0, 0, 1, 2, 3},
      {"la rangée la plus complète",
       {{"Désignation", "Prix"}, {"Code", "Désignation", "Conditionnement", "Prix unitaire"}},
       1,
       0,
       1,
       2,
       3},
      {"à égalité, la première", {{"Désignation", "Prix"}, {"Produit", "Tarif"}}, 0, std::nullopt, 0, std::nullopt, 1},
      {"sans prix, aucune",
       {{"Code", "Désignation", "Unité"}},
       -1,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"en arabe",
       {{"\xD8\xB1\xD9\x85\xD8\xB2", "\xD8\xA7\xD9\x84\xD8\xA8\xD9\x8A\xD8\xA7\xD9\x86",
         "\xD8\xA7\xD9\x84\xD8\xB3\xD8\xB9\xD8\xB1"}},
       0,
       0,
       1,
       std::nullopt,
       2},
  };
  for (const Cas& c : cas) {
    const EnteteTarif e = detecterEntete(feuille(c.lignes));
    EXPECT_EQ(e.ligne, c.ligne) << c.nom;
    // Without a header there are no columns to check.
    if (c.ligne < 0) continue;
    EXPECT_EQ(e.code, c.code) << c.nom;
    EXPECT_EQ(e.designation, c.designation) << c.nom;
    EXPECT_EQ(e.unite, c.unite) << c.nom;
    EXPECT_EQ(e.prix, c.prix) << c.nom;
  }
}

TEST(Tarif, LignesGardeesEtEcartees) {
  // "p.m.", "-", "-5", "beaucoup" and a row with no designation are dropped, while a price of "0"
  // is kept. Codes are trimmed, and prices lose grouping spaces and use a decimal point: "12
  // 500,50" becomes "12500.5".
  const FeuilleLue f = feuille({{"Code", "Désignation", "U", "Prix"},
                                {" c1 ", "Ciment CPJ 35", "sac", "5 250"},
                                {"", "Fer HA 10", "kg", "12 500,50"},
                                {"", "Sable", "m3", "p.m."},
                                {"", "Gravier", "m3", "-"},
                                {"", "Remise", "", "-5"},
                                {"", "Offert", "u", "0"},
                                {"X", "", "u", "100"},
                                {"", "Bois", "m3", "beaucoup"}});
  const std::vector<LigneTarif> l = lireTarif(f, detecterEntete(f));
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].code, "c1");
  EXPECT_EQ(l[0].prix, "5250");
  // `source` is 1 here, the row's position with the header at 0, not its `n` of 2.
  EXPECT_EQ(l[0].source, 1);
  EXPECT_EQ(l[1].prix, "12500.5");
  EXPECT_EQ(l[2].designation, "Offert");
  EXPECT_EQ(l[2].prix, "0");
  // Without a price column, no line.
  EXPECT_TRUE(lireTarif(f, EnteteTarif{0, 0, 1, 2, std::nullopt}).empty());
}

// `Catalogue` keeps a library state and adds resources to it one at a time, each step replacing
// `etat` with the new state.
struct Catalogue {
  Valeur etat = test::etatAvecBibliotheque();
  std::string ajouter(const std::string& id, const std::string& code, const std::string& designation, const char* unite,
                      const char* prix) {
    // The id generator always returns the given id, so each test chooses its resource ids.
    Creee c = ajouterRessource(
        etat, [id] { return id; },
        Valeur::objet({{"code", Valeur(code)},
                       {"designation", Valeur(designation)},
                       {"nature", Valeur("materiau")},
                       {"unite", Valeur(unite)}}));
    etat = c.etat;
    // `*prix` is false only for an empty string. Such a resource has no price in library "bib",
    // which the comparison reports as "sans_prix".
    if (*prix) etat = fixerPrix(etat, "bib", id, prix, test::kMaintenant);
    return id;
  }
};

// A `LigneTarif` is built positionally as source, code, designation, unit and price.
LigneTarif ligne(std::string code, std::string designation, std::string unite, std::string prix, int source = 0) {
  return {source, std::move(code), std::move(designation), std::move(unite), std::move(prix)};
}

TEST(Tarif, RapprochementParCodePuisParMots) {
  Catalogue c;
  c.ajouter("r1", "MAT001", "Ciment CPJ 35 sac 50 kg", "sac", "5000");
  c.ajouter("r2", "MAT002", "Ciment CPJ 45 sac 50 kg", "sac", "5500");
  c.ajouter("r3", "MAT003", "Fer à béton HA 10", "kg", "650");
  c.ajouter("r4", "MAT004", "Gravier concassé 5/15", "m3", "");
  const std::vector<Rapprochement> r = rapprocherRessources(
      c.etat, {ligne("mat001", "n'importe", "", "1"), ligne("MAT001", "Ciment CPJ 35 sac 50 kg", "sac", "1"),
               ligne("", "Fer à béton HA 10", "kg", "1"), ligne("", "Gravier concassé 5/15 lavé", "m3", "1"),
               ligne("", "Peinture glycéro", "l", "1")});
  // The code first (case apart); the same code again falls back to the words among the others.
  EXPECT_EQ(r[0].ressourceId, "r1");
  EXPECT_EQ(r[0].par, "code");
  EXPECT_EQ(r[1].ressourceId, "r2");
  EXPECT_EQ(r[1].par, "designation");
  EXPECT_EQ(r[2].ressourceId, "r3");
  // The designation matches word for word, so the match is "identique"; the extra word "lavé" for
  // r4 still matches, but as "designation".
  EXPECT_EQ(r[2].par, "identique");
  EXPECT_EQ(r[3].ressourceId, "r4");
  EXPECT_EQ(r[3].par, "designation");
  // "Peinture glycéro" shares no close enough designation with the catalogue, so no resource is
  // matched.
  EXPECT_FALSE(r[4].ressourceId);
  // Other units weigh the words down below the threshold.
  EXPECT_FALSE(rapprocherRessources(c.etat, {ligne("", "Fer à béton HA 10", "t", "1")})[0].ressourceId);
}

TEST(Tarif, StatutsEcartsAlertesEtOrdre) {
  Catalogue c;
  c.ajouter("a", "A", "Ciment", "sac", "1000");
  c.ajouter("b", "B", "Sable", "m3", "1000");
  c.ajouter("d", "D", "Gravier", "m3", "1000");
  c.ajouter("e", "E", "Fer", "kg", "1000");
  c.ajouter("z", "Z", "Eau", "m3", "0");
  c.ajouter("s", "S", "Chaux", "sac", "");
  // Ratios against 1000: 1200 is +20%, 1250 is +25% and 800 is -20%. Eau has a price of 0, so no
  // percentage can be computed. Chaux has no price. Peinture matches nothing.
  const std::vector<LigneComparee> l = comparerTarif(
      c.etat, "bib",
      {ligne("A", "Ciment", "sac", "1000", 0), ligne("B", "Sable", "m3", "1200", 1),
       ligne("D", "Gravier", "m3", "1250", 2), ligne("E", "Fer", "kg", "800", 3), ligne("Z", "Eau", "m3", "5000", 4),
       ligne("S", "Chaux", "sac", "300", 5), ligne("", "Peinture", "l", "9000", 6)});
  struct Attendu {
    int source;
    const char* statut;
    std::optional<std::string> ecart;
    bool alerte, retenue;
  };
  // Only the 25% rise is flagged and left unticked by default, while the 20% rise is ticked. The
  // unchanged line comes last with a gap of "0" and is not ticked.
  const std::vector<Attendu> attendus = {
      {2, "hausse", "25", true, false},
      {1, "hausse", "20", false, true},
      {3, "baisse", "-20", false, true},
      {4, "hausse", std::nullopt, false, true},  // 0 in the library: a rise without a percentage, applied
      {5, "sans_prix", std::nullopt, false, true},
      {6, "nouvelle", std::nullopt, false, true},
      {0, "inchange", "0", false, false},
  };
  ASSERT_EQ(l.size(), attendus.size());
  for (std::size_t i = 0; i < l.size(); ++i) {
    EXPECT_EQ(l[i].ligne.source, attendus[i].source) << i;
    EXPECT_EQ(l[i].statut, attendus[i].statut) << i;
    EXPECT_EQ(l[i].ecart, attendus[i].ecart) << i;
    EXPECT_EQ(l[i].alerte, attendus[i].alerte) << i;
    EXPECT_EQ(retenueParDefaut(l[i]), attendus[i].retenue) << i;
  }
}

TEST(Tarif, ErreurDUniteSurSesBornes) {
  // Ratios are new over current. 11.4 and 8.51 are flagged while 11.5 and 8.5 are not. 20, 100 and
  // 1000 are flagged while 15 is not. 62000/3100 and 3100/62000 are both flagged, so either
  // direction counts. A zero on either side is never flagged.
  const std::tuple<const char*, const char*, bool> cas[] = {
      {"65000", "650", true}, {"62000", "3100", true}, {"3100", "62000", true}, {"1140", "100", true},
      {"1150", "100", false}, {"851", "100", true},    {"850", "100", false},   {"2000", "100", true},
      {"1500", "100", false}, {"0", "650", false},     {"650", "0", false},     {"100000", "100", true},
  };
  for (const auto& [nouveau, actuel, attendu] : cas)
    EXPECT_EQ(erreurUnite(nouveau, actuel), attendu) << nouveau << "/" << actuel;
}

TEST(Tarif, AppliquerCreeLesNouvellesEtEcritLesPrix) {
  Catalogue c;
  c.ajouter("a", "A", "Ciment", "sac", "1000");
  // "A" rises to 1100. "Autre ciment" and "Inchangé" match nothing, so they are treated as new,
  // like P1.
  const std::vector<LigneComparee> l =
      comparerTarif(c.etat, "bib",
                    {ligne("A", "Ciment", "sac", "1100"), ligne("P1", "Peinture", "litre", "9000"),
                     ligne("a", "Autre ciment", "sac", "800"), ligne("", "Inchangé", "u", "1")});
  // Every compared row is applied, whatever `retenueParDefaut` would tick.
  std::vector<LigneComparee> retenues(l.begin(), l.end());
  const Valeur s =
      appliquerTarif(c.etat, "bib", retenues, "materiel", test::idsSequentiels("n"), "2026-07-01T00:00:00.000Z");
  // Applied prices are written to library "bib" with the source "tarif".
  EXPECT_EQ(s["bibliotheques"]["bib"]["prix"]["a"]["valeur"].texte(), "1100");
  EXPECT_EQ(s["bibliotheques"]["bib"]["prix"]["a"]["source"].texte(), "tarif");
  // New resources: the list's code when free, a generated one when taken; the unit as its code.
  int nouvelles = 0;
  s["ressources"].pourChaqueMembre([&](const std::string& id, const Valeur& r) {
    if (id == "a") return;
    ++nouvelles;
    EXPECT_EQ(r["nature"].texte(), "materiel");
    if (r["designation"].texte() == "Peinture") {
      EXPECT_EQ(r["code"].texte(), "P1");
      EXPECT_EQ(r["unite"].texte(), "l");
    } else {
      EXPECT_NE(std::string(r["code"].texte()), "a");
    }
    // Every new resource gets a price entry in "bib".
    EXPECT_TRUE(s["bibliotheques"]["bib"]["prix"].contient(id));
  });
  EXPECT_EQ(nouvelles, 3);  // Peinture, Autre ciment and the unmatched "Inchangé" (a new one, not unchanged)
}

}  // namespace
}  // namespace ovrelia

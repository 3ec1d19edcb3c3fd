/*
 * Checks creerAffaireReglee, which creates an affaire with its price document, take-off, currency,
 * VAT and library assignment, and etapeSuivante, which picks the next step from a status and three
 * DQE counts. Each test uses an Espace over in-memory storage with a fixed clock and counter-based
 * ids. A refused creation must leave every store revision and the id counter untouched.
 */
#include "workspace/creation.hpp"
#include "takeoff/metre.hpp"
#include "workspace/espace.hpp"
#include "workspace/etape.hpp"
#include "workspace/registre.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Test bench: the id counter stays readable, so a test can prove that a refused creation drew no
// id.
struct Banc {
  StockageMemoire stockage;
  int ids = 0;
  Ports ports() {
    Ports p;
    p.stockage = &stockage;
    p.maintenant = [] { return std::string("2026-12-13T10:00:00.000Z"); };
    // Ids come out as "id-1", "id-2" and so on, in call order.
    p.nouvelId = [this] { return "id-" + std::to_string(++ids); };
    return p;
  }
};

Valeur champs(const char* nom, const char* pays) {
  return Valeur::objet({{"nom", Valeur(nom)}, {"pays", Valeur(pays)}});
}

// Reads the active library id from the state of the "ressources" store.
std::string bibliothequeActive(Espace& e) {
  return std::string(texteDe(e.magasin("ressources").etat()["etat"], "bibliothequeActive"));
}

TEST(CreationAffaire, TheCountrysVatOnlyWhenItDiffersFromTheCompanys) {
  Banc b;
  Espace e(b.ports());  // company VAT 18
  struct Cas {
    const char* pays;
    const char* tva;  // nullptr: the company's is kept
  };
  // CI, SN and GA share the company's 18 and so get no "tva" field; FR (20) and CM (19.25) differ
  // and get their own rate.
  for (const Cas& c :
       {Cas{"CI", nullptr}, Cas{"SN", nullptr}, Cas{"FR", "20"}, Cas{"CM", "19.25"}, Cas{"GA", nullptr}}) {
    CreationReglee r = creerAffaireReglee(e, champs("Lycée", c.pays), std::nullopt, Valeur());
    ASSERT_FALSE(r.refus) << c.pays;
    Valeur prix = e.document("prix", r.id);
    if (c.tva) EXPECT_EQ(texteDe(prix, "tva"), c.tva) << c.pays;
    else EXPECT_FALSE(prix.contient("tva")) << c.pays;
    // Part of the creation, not a step to undo.
    EXPECT_FALSE(e.annuler("prix", r.id)) << c.pays;
  }
  // A company set in France: a French affaire keeps the company's rate, an Ivorian one gets 18.
  e.modifierParametres([](const Valeur&) { return Valeur::objet({{"tva", Valeur("20")}}); });
  EXPECT_FALSE(e.document("prix", creerAffaireReglee(e, champs("A", "FR"), std::nullopt, Valeur()).id).contient("tva"));
  EXPECT_EQ(texteDe(e.document("prix", creerAffaireReglee(e, champs("B", "CI"), std::nullopt, Valeur()).id), "tva"),
            "18");
}

TEST(CreationAffaire, CurrencyFromTheCountryTableAndCountryFromTheCompany) {
  Banc b;
  Espace e(b.ports());
  auto fiche = [&](const Valeur& c) {
    return *affaireDe(e.registre(), creerAffaireReglee(e, c, std::nullopt, Valeur()).id);
  };
  // The currency comes from the country table, while a currency given in the fields is kept as
  // chosen.
  EXPECT_EQ(texteDe(fiche(champs("A", "FR")), "devise"), "EUR");
  EXPECT_EQ(texteDe(fiche(champs("A", "CM")), "devise"), "XAF");
  EXPECT_EQ(texteDe(fiche(champs("A", "FR").avec("devise", Valeur("XOF"))), "devise"), "XOF");  // the user's choice
  // With no pays, the company's country is used (CI here), and its currency with it.
  Valeur sansPays = fiche(Valeur::objet({{"nom", Valeur("A")}}));
  EXPECT_EQ(texteDe(sansPays, "pays"), "CI");
  EXPECT_EQ(texteDe(sansPays, "devise"), "XOF");
  // Only the company's country changes, and the next affaire without a pays takes the new
  // country's currency.
  e.modifierParametres([](const Valeur& p) {
    return Valeur::objet({{"entreprise", p["entreprise"].avec("pays", Valeur("MA"))}});
  });
  EXPECT_EQ(texteDe(fiche(Valeur::objet({{"nom", Valeur("A")}})), "devise"), "MAD");
}

TEST(CreationAffaire, LibraryAssignedOrNone) {
  Banc b;
  Espace e(b.ports());
  std::string bib = bibliothequeActive(e);
  CreationReglee avec = creerAffaireReglee(e, champs("A", "CI"), bib, Valeur());
  CreationReglee sans = creerAffaireReglee(e, champs("B", "CI"), std::nullopt, Valeur());
  const Valeur& affectations = e.magasin("ressources").etat()["etat"]["affectations"];
  // A given library is assigned to the new affaire.
  EXPECT_EQ(texteDe(affectations, avec.id), bib);
  // Project prices only: an explicit null, not the default library.
  ASSERT_TRUE(affectations.contient(sans.id));
  EXPECT_TRUE(affectations[sans.id].estNull());
  // The assignments are part of the creation, so there is no ressources step to undo.
  EXPECT_FALSE(e.annulerRessources());
}

TEST(CreationAffaire, TakeOffFromABuiltInOrACompanyTemplate) {
  Banc b;
  Espace e(b.ports());
  // Built-in template "batiment": its first root lot carries the expected designation.
  CreationReglee r =
      creerAffaireReglee(e, champs("A", "CI"), std::nullopt, Valeur::objet({{"cle", Valeur("batiment")}}));
  ASSERT_FALSE(r.refus);
  Valeur metre = e.document("metre", r.id);
  ASSERT_FALSE(enfantsDe(metre, kRacine).empty());
  EXPECT_EQ(texteDe(*noeudDe(metre, enfantsDe(metre, kRacine)[0].texte()), "designation"),
            "Installation de chantier et généralités");

  // Lot names in the interface language, French for any missing one.
  Valeur techniques =
      Valeur::depuisJson(R"({"cle":"techniques","corps":["plomberie"],"traductions":{"plomberie":"Plumbing"}})");
  // The "techniques" template with one corps yields two roots, and the second takes the translated
  // name given for that corps.
  Valeur t = e.document("metre", creerAffaireReglee(e, champs("B", "CI"), std::nullopt, techniques).id);
  ASSERT_EQ(enfantsDe(t, kRacine).size(), 2u);
  EXPECT_EQ(texteDe(*noeudDe(t, enfantsDe(t, kRacine)[1].texte()), "designation"), "Plumbing");

  // A company template added to the workspace is chosen by its id under "entreprise".
  e.ajouterModele(Valeur::depuisJson(
      R"({"id":"m1","nom":"Villa","racines":[{"type":"lot","code":"1","designation":"Terrassement","enfants":[]}]})"));
  Valeur v = e.document(
      "metre",
      creerAffaireReglee(e, champs("C", "CI"), std::nullopt, Valeur::objet({{"entreprise", Valeur("m1")}})).id);
  ASSERT_EQ(enfantsDe(v, kRacine).size(), 1u);
  EXPECT_EQ(texteDe(*noeudDe(v, enfantsDe(v, kRacine)[0].texte()), "designation"), "Terrassement");
}

TEST(CreationAffaire, ARefusedCreationLeavesNothingBehind) {
  Banc b;
  Espace e(b.ports());
  std::string bib = bibliothequeActive(e);
  struct Cas {
    Valeur champs;
    std::optional<std::string> bibliotheque;
    Valeur modele;
    const char* code;
    const char* champ;
  };
  // Each case has its refusal code and the field it blames. Lowercase country and currency codes
  // are invalid, and February 30 is rejected as a date. An unknown country is refused even when a
  // currency is given, and an empty "corps" list for "techniques" is refused.
  const Cas cas[] = {
      {champs("  ", "FR"), bib, Valeur(), "champInvalide", "nom"},
      {champs("A", "fr"), bib, Valeur(), "champInvalide", "pays"},
      {champs("A", "FR").avec("devise", Valeur("eur")), bib, Valeur(), "champInvalide", "devise"},
      {champs("A", "FR").avec("dateLimiteRemise", Valeur("2026-02-30")), bib, Valeur(), "champInvalide",
       "dateLimiteRemise"},
      {champs("A", "FR").avec("client", Valeur::entier(3)), bib, Valeur(), "champInvalide", "client"},
      {champs("A", "ZZ"), bib, Valeur(), "paysInconnu", "pays"},
      {champs("A", "ZZ").avec("devise", Valeur("EUR")), bib, Valeur(), "paysInconnu", "pays"},
      {champs("A", "FR"), std::string("supprimee"), Valeur(), "bibliothequeInconnue", "bibliotheque"},
      {champs("A", "FR"), bib, Valeur::objet({{"cle", Valeur("chateau")}}), "modeleInconnu", "modele"},
      {champs("A", "FR"), bib, Valeur::objet({{"entreprise", Valeur("m9")}}), "modeleInconnu", "modele"},
      {champs("A", "FR"), bib, Valeur::objet({{"cle", Valeur("techniques")}, {"corps", Valeur::tableau()}}),
       "corpsRequis", "corps"},
  };
  for (const Cas& c : cas) {
    std::vector<unsigned long long> revisions;
    // The revision of every store is recorded before the attempt, so any write at all, even one
    // rolled back, would show.
    for (const std::string& nom : Espace::nomsDesMagasins()) revisions.push_back(e.magasin(nom).revision());
    int ids = b.ids;
    auto bv = c.bibliotheque ? std::optional<std::string_view>(*c.bibliotheque) : std::nullopt;
    CreationReglee r = creerAffaireReglee(e, c.champs, bv, c.modele);
    ASSERT_TRUE(r.refus) << c.code;
    EXPECT_EQ(r.refus->code, c.code);
    EXPECT_EQ(r.refus->champ, c.champ) << c.code;
    EXPECT_TRUE(r.id.empty());
    for (std::size_t i = 0; i < revisions.size(); ++i) {
      EXPECT_EQ(e.magasin(Espace::nomsDesMagasins()[i]).revision(), revisions[i])
          << c.code << " " << Espace::nomsDesMagasins()[i];
    }
    EXPECT_EQ(b.ids, ids) << c.code;
  }
  // Across all refused cases, no affaire reached the registry.
  EXPECT_EQ(e.registre()["ordre"].elements().size(), 0u);
}

TEST(EtapeAffaire, NextStepFromTheStatusAndTheDqeCounts) {
  struct Cas {
    const char* statut;
    std::optional<ChiffresDqe> chiffres;
    const char* attendu;
  };
  // In the cases below, progress is 100 × (first − second) / first, rounded half up, and 0 when
  // the counts are absent or the first is zero. For a draft, a non-zero third count gives
  // "mesurer", else a non-zero second gives "chiffrer", else "remettre". A zero or absent first
  // count gives "commencer". With 200, 1 and 0, 99.5 rounds to 100 while one poste still needs a
  // price. Closed statuses always report 0.
  const Cas cas[] = {
      {"brouillon", std::nullopt, R"({"avancement":0,"code":"commencer","compte":null,"section":"metre"})"},
      {"brouillon", ChiffresDqe{0, 0, 0}, R"({"avancement":0,"code":"commencer","compte":null,"section":"metre"})"},
      {"brouillon", ChiffresDqe{3, 3, 2}, R"({"avancement":0,"code":"mesurer","compte":2,"section":"metre"})"},
      {"brouillon", ChiffresDqe{8, 1, 1}, R"({"avancement":88,"code":"mesurer","compte":1,"section":"metre"})"},
      {"brouillon", ChiffresDqe{3, 1, 0}, R"({"avancement":67,"code":"chiffrer","compte":1,"section":"prix"})"},
      // 100 × 1/8 = 12.5: the half goes up.
      {"brouillon", ChiffresDqe{8, 7, 0}, R"({"avancement":13,"code":"chiffrer","compte":7,"section":"prix"})"},
      {"brouillon", ChiffresDqe{200, 1, 0}, R"({"avancement":100,"code":"chiffrer","compte":1,"section":"prix"})"},
      {"brouillon", ChiffresDqe{5, 0, 0}, R"({"avancement":100,"code":"remettre","compte":null,"section":"offre"})"},
      {"remise", ChiffresDqe{4, 1, 0}, R"({"avancement":75,"code":"attendre","compte":null,"section":null})"},
      {"gagnee", std::nullopt, R"({"avancement":0,"code":"executer","compte":null,"section":"situations"})"},
      {"execution", ChiffresDqe{2, 0, 0},
       R"({"avancement":100,"code":"executer","compte":null,"section":"situations"})"},
      {"perdue", std::nullopt, R"({"avancement":0,"code":"close","compte":null,"section":null})"},
      {"terminee", std::nullopt, R"({"avancement":0,"code":"close","compte":null,"section":null})"},
      {"abandonnee", ChiffresDqe{2, 2, 2}, R"({"avancement":0,"code":"close","compte":null,"section":null})"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(etapeEnValeur(etapeSuivante(c.statut, c.chiffres)).enJson(), c.attendu) << c.statut;
  }
  // Of the two statuses tested, only the draft asks for the DQE counts.
  EXPECT_TRUE(etapeDemandeChiffres("brouillon"));
  EXPECT_FALSE(etapeDemandeChiffres("remise"));
}

}  // namespace
}  // namespace ovrelia

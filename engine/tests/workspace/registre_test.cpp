/*
 * Tests of the pure registry functions, each of which returns a new registry value: creation with
 * its field cleanup, ordering by last change, status changes and the lock, deadline alerts and
 * field checks, plus country currencies and packs and the catalogue's take-off templates. The
 * registry is threaded by hand from one call to the next, so every assertion sees the value
 * returned by the step before it.
 */
#include "workspace/registre.hpp"
#include "core/pays.hpp"
#include "takeoff/catalogue.hpp"
#include "takeoff/metre.hpp"
#include "workspace/parametres.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

TEST(Registre, CreationStatusesAndOrdering) {
  // The name is trimmed, a blank client becomes null, the currency comes from the country (CM
  // gives XAF), and the history starts with one "brouillon" entry at the creation date.
  Creation c1 = creerAffaire(
      registreVide(), Valeur::objet({{"nom", Valeur("  Lycée  ")}, {"client", Valeur(" ")}, {"pays", Valeur("CM")}}),
      "a", "2026-01-01T00:00:00.000Z");
  const Valeur& r = *affaireDe(c1.registre, "a");
  EXPECT_EQ(
      r.enJson(),
      R"({"client":null,"dateLimiteRemise":null,"devise":"XAF","historique":[{"date":"2026-01-01T00:00:00.000Z","statut":"brouillon"}],"id":"a","modifieLe":"2026-01-01T00:00:00.000Z","nom":"Lycée","pays":"CM","statut":"brouillon","totalHt":null})");
  Creation c2 = creerAffaire(c1.registre, Valeur::objet({{"nom", Valeur("B")}}), "b", "2026-01-02T00:00:00.000Z");
  Valeur reg = c2.registre;
  auto ids = [&] {
    std::string s;
    for (const Valeur* a : affairesTriees(reg)) s += texteDe(*a, "id");
    return s;
  };
  // Sorted by modifieLe, newest first: b was created a day after a, so "ba".
  EXPECT_EQ(ids(), "ba");
  // Touching a sets a later modifieLe than b's, so a comes first.
  reg = toucherAffaire(reg, "a", "2026-01-03T00:00:00.000Z");  // a changed take-off moves it to the top
  EXPECT_EQ(ids(), "ab");

  // Setting the same status, an unknown status or a status on an absent id each returns a registry
  // of the same value.
  Valeur meme = changerStatut(reg, "a", "brouillon", "2026-01-04T00:00:00.000Z");
  EXPECT_TRUE(meme.memeValeur(reg));
  EXPECT_TRUE(changerStatut(reg, "a", "inconnu", "x").memeValeur(reg));
  EXPECT_TRUE(changerStatut(reg, "absent", "remise", "x").memeValeur(reg));
  reg = changerStatut(reg, "a", "remise", "2026-01-05T00:00:00.000Z");
  // A status other than brouillon locks the affaire; an absent id stays editable.
  EXPECT_FALSE(estModifiable(reg, "a"));
  EXPECT_TRUE(estModifiable(reg, "absent"));
  // statutDepuis gives the date of the last status change, which also added a second history
  // entry.
  EXPECT_EQ(statutDepuis(reg, "a"), "2026-01-05T00:00:00.000Z");
  EXPECT_EQ((*affaireDe(reg, "a"))["historique"].elements().size(), 2u);

  // An id in the changes is ignored and the name is trimmed.
  reg = modifierAffaire(reg, "b", Valeur::objet({{"id", Valeur("zz")}, {"nom", Valeur(" C ")}}),
                        "2026-01-06T00:00:00.000Z");
  EXPECT_EQ(texteDe(*affaireDe(reg, "b"), "nom"), "C");
  EXPECT_EQ(texteDe(*affaireDe(reg, "b"), "id"), "b");
  // Removing a drops its id from ordre.
  reg = retirerAffaire(reg, "a");
  EXPECT_EQ(reg["ordre"].enJson(), R"(["b"])");
  EXPECT_EQ(groupeDuStatut("execution"), "obtenues");
}

TEST(Registre, DeadlineAlerts) {
  struct Case {
    const char* statut;
    const char* echeance;
    std::optional<std::string> alerte;
  };
  // Today is 2026-12-13: the same day and up to 7 days ahead give "proche", 8 days give nothing, a
  // past date gives "depassee", "remise" gives nothing, and text that is no date or an impossible
  // date such as 2024-02-30 gives nothing.
  const Case cases[] = {
      {"brouillon", "2026-12-13", "proche"},     {"brouillon", "2026-12-20", "proche"},
      {"brouillon", "2026-12-21", std::nullopt}, {"brouillon", "2026-12-12", "depassee"},
      {"remise", "2026-12-12", std::nullopt},    {"brouillon", "bientôt", std::nullopt},
      {"brouillon", "2027-01-01", std::nullopt}, {"brouillon", "2024-02-30", std::nullopt},
  };
  for (const Case& c : cases) {
    Valeur a = Valeur::objet({{"statut", Valeur(c.statut)}, {"dateLimiteRemise", Valeur(c.echeance)}});
    EXPECT_EQ(alerteEcheance(a, "2026-12-13"), c.alerte) << c.statut << " " << c.echeance;
  }
  // 2024 is a leap year, so 29 February counts and the gap is 2 days.
  EXPECT_EQ(joursEntre("2024-02-28", "2024-03-01"), 2);
}

TEST(Registre, FieldRules) {
  auto champs = [](const char* nom, const char* pays, const char* devise, const char* date) {
    return Valeur::objet({{"nom", Valeur(nom)},
                          {"client", Valeur()},
                          {"pays", Valeur(pays)},
                          {"devise", Valeur(devise)},
                          {"dateLimiteRemise", date ? Valeur(date) : Valeur()}});
  };
  EXPECT_EQ(champInvalide(champs("Lycée", "CI", "XOF", "2027-01-31")), std::nullopt);
  // A name that is blank or longer than 200 characters is refused; exactly 200 passes.
  EXPECT_EQ(champInvalide(champs("   ", "CI", "XOF", nullptr)), "nom");
  EXPECT_EQ(champInvalide(champs(std::string(201, 'x').c_str(), "CI", "XOF", nullptr)), "nom");
  EXPECT_EQ(champInvalide(champs(std::string(200, 'e').c_str(), "CI", "XOF", nullptr)), std::nullopt);
  // Lowercase country, a two-letter currency and month 13 are each refused, and the field is
  // named.
  EXPECT_EQ(champInvalide(champs("A", "ci", "XOF", nullptr)), "pays");
  EXPECT_EQ(champInvalide(champs("A", "CI", "XO", nullptr)), "devise");
  EXPECT_EQ(champInvalide(champs("A", "CI", "XOF", "2027-13-01")), "dateLimiteRemise");
}

TEST(Pays, CurrenciesAndPacks) {
  EXPECT_EQ(deviseDuPays("CM"), "XAF");
  EXPECT_EQ(deviseDuPays("ZZ"), std::nullopt);
  EXPECT_EQ(packDuPays("FR", "XOF").document, "dpgf");
  // The French pack uses the dpgf document and lists three company identifiers.
  EXPECT_EQ(packDuPays("FR", "XOF").identifiants, (std::vector<std::string>{"SIRET", "RCS", "TVA intracom."}));
  EXPECT_EQ(packDuPays("GH", "GHS").devise, "GHS");
  // The Ghana pack has no VAT rate.
  EXPECT_FALSE(packDuPays("GH", "GHS").tva);

  Valeur p = parametresParDefaut();
  // Switching the company to CM sets currency, VAT and company country together.
  Valeur cm = changementPaysEntreprise(p, "CM");
  EXPECT_EQ(cm["devise"].texte(), "XAF");
  EXPECT_EQ(cm["tva"].texte(), "19.25");
  EXPECT_EQ(cm["entreprise"]["pays"].texte(), "CM");
  Valeur gh = changementPaysEntreprise(p, "GH");
  EXPECT_EQ(gh["devise"].texte(), "GHS");
  // A country with no VAT rate removes tva from the settings.
  EXPECT_FALSE(gh.contient("tva"));
}

TEST(Catalogue, ModelsBecomeTakeOffs) {
  int n = 0;
  GenerateurId gen = [&n] { return "n" + std::to_string(++n); };
  // Joins the codes of the root's lots in order, each followed by a space.
  auto codesRacine = [](const Valeur& m) {
    std::string s;
    for (const Valeur& id : enfantsDe(m, kRacine)) s += std::string(texteDe(*noeudDe(m, id.texte()), "code")) + " ";
    return s;
  };
  Valeur route = construireModele("route", {}, nullptr, gen);
  EXPECT_EQ(codesRacine(route), "000 100 200 300 400 500 600 700 800 ");
  EXPECT_TRUE((*noeudDe(route, enfantsDe(route, kRacine)[0].texte()))["installation"].booleen());
  std::string lot300(enfantsDe(route, kRacine)[3].texte());
  // The next code for a line at index 0 under lot 300 is "301".
  EXPECT_EQ(codeSuivant(route, lot300, 0), "301");

  EXPECT_EQ(codesRacine(construireModele("hydroAgricole", {}, nullptr, gen)), "100 200 300 400 500 600 700 ");
  EXPECT_EQ(codesRacine(construireModele("ouvrageArt", {}, nullptr, gen)),
            "A B C D E1 E2 E3 E4 E5 E6 E7 E8 F G H I J K ");
  EXPECT_EQ(codesRacine(construireModele("vide", {}, nullptr, gen)), "0 ");

  // The techniques template with two bodies gives three root lots; the second holds five children.
  Valeur tech = construireModele("techniques", {"incendie", "climatisation"}, nullptr, gen);
  EXPECT_EQ(codesRacine(tech), "0 1 2 ");
  std::string clim(enfantsDe(tech, kRacine)[1].texte());
  EXPECT_EQ(texteDe(*noeudDe(tech, clim), "designation"), "Climatisation, ventilation");
  EXPECT_EQ(enfantsDe(tech, clim).size(), 5u);
  EXPECT_EQ(texteDe(*noeudDe(tech, enfantsDe(tech, enfantsDe(tech, kRacine)[2].texte())[2].texte()), "code"), "2.3");

  // The translation function renames only grosOeuvre; keys it returns nothing for keep their
  // default names.
  Valeur bat = construireModele(
      "batiment", {},
      [](const std::string& cle) -> std::optional<std::string> {
        if (cle == "grosOeuvre") return "Earthworks, structural work, masonry";
        return std::nullopt;
      },
      gen);
  std::string gros(enfantsDe(bat, kRacine)[2].texte());
  EXPECT_EQ(texteDe(*noeudDe(bat, gros), "designation"), "Earthworks, structural work, masonry");
  EXPECT_EQ(texteDe(*noeudDe(bat, enfantsDe(bat, gros)[5].texte()), "code"), "2.6");
  // The structure extracted from the building template counts 22 lots.
  EXPECT_EQ(compterStructure(extraireStructure(bat, true)).lots, 22);
  // An unknown template key throws std::invalid_argument.
  EXPECT_THROW(construireModele("inconnu", {}, nullptr, gen), std::invalid_argument);
}

}  // namespace
}  // namespace ovrelia

/*
 * Covers the dry-cost side of pricing: composition lines become amounts with per-line error codes,
 * and resource prices are adjusted by affaire and company parameters. A crew and an output become
 * quantities per unit. Ouvrages get codes and can be duplicated, and a poste's tarification keeps
 * a copy-on-write link to its ouvrage. Designation similarity is used to suggest ouvrages. Every
 * editing call returns a new document that each test reassigns before its next step, and
 * sequential id generators make ids such as o-2 predictable.
 */
#include "pricing/debourse.hpp"
#include "pricing/ouvrages.hpp"
#include "pricing/similarite.hpp"
#include "pricing/tarification.hpp"
#include "tests/pricing/fixtures.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

using test::idsSequentiels;

// A null string becomes no price, so a case can model a resource that has none.
std::optional<Decimal> d(const char* t) { return t ? std::optional<Decimal>(Decimal::parse(t)) : std::nullopt; }

TEST(DebourseComposition, LinesAndTheirErrors) {
  struct Cas {
    const char* quantite;
    const char* perte;
    const char* prix;
    bool ressource;
    const char* montant;  // nullptr: the line fails with `erreur`
    const char* erreur;
  };
  // The checks run in a fixed order: an invalid quantity is reported before a missing price, and a
  // missing resource takes precedence over a missing price.
  const Cas cas[] = {
      {"0.35", "5", "95000", true, "34912.5", ""},  // 0.35 x 1.05 x 95000, not rounded
      {"0,35", "", "95000", true, "33250", ""},     // decimal comma; empty loss is none
      {"0.35", "0", "95000", true, "33250", ""},
      {"0", "", "1", true, "0", ""},
      {"1", "-1", "95000", true, nullptr, "perte_invalide"},
      {"1", "abc", "95000", true, nullptr, "perte_invalide"},
      {"-1", "", nullptr, true, nullptr, "quantite_invalide"},  // reported before the missing price
      {"", "", "1", true, nullptr, "quantite_invalide"},
      {"1 000", "", "1", true, nullptr, "quantite_invalide"},
      {"2", "", nullptr, true, nullptr, "prix_manquant"},
      {"2", "", nullptr, false, nullptr, "ressource_manquante"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.quantite) + " / " + c.perte);
    ResultatComposition r = debourseComposition({{c.quantite, c.perte, d(c.prix), c.ressource}});
    if (c.montant) {
      ASSERT_TRUE(r.lignes[0].montant);
      EXPECT_EQ(r.lignes[0].montant->toString(), c.montant);
      EXPECT_EQ(r.lignesEnErreur, 0);
    } else {
      EXPECT_FALSE(r.lignes[0].montant);
      EXPECT_EQ(r.lignes[0].erreur, c.erreur);
      EXPECT_EQ(r.lignesEnErreur, 1);
      // A failed line adds nothing, so the total stays zero.
      EXPECT_TRUE(r.total.isZero());
    }
  }
  ResultatComposition deux =
      debourseComposition({{"1", "", d("10"), true}, {"x", "", d("5"), true}, {"2", "50", d("3"), true}});
  EXPECT_EQ(deux.total.toString(), "19");
  EXPECT_EQ(deux.lignesEnErreur, 1);
}

struct Affaire {
  Valeur ressources = test::etatAvecBibliotheque();
  Valeur prix = prixParDefaut();
  Valeur parametres = parametresParDefaut();
};

// The price of resource r as affaire "aff" sees it, or nullopt when the library lacks it.
std::optional<std::string> prixDans(const Affaire& a, const std::string& r) {
  return prixRessourceProjet(a.ressources, "aff", a.prix, a.parametres, r);
}

TEST(PrixRessourceProjet, MaterialSurchargeAndSocialCharges) {
  Affaire a;
  test::ressource(a.ressources, "ciment", "materiau", "t", "95000");
  test::ressource(a.ressources, "macon", "main_oeuvre", "h", "2500");
  test::ressource(a.ressources, "pelle", "materiel", "h", "45000");
  test::ressource(a.ressources, "st", "sous_traitance", "m²", "14500");
  test::ressource(a.ressources, "bizarre", "materiau", "u", "abc");
  // Materials rise 5% (95000 to 99750) and labour rises 40% for social charges (2500 to 3500);
  // materiel and sous_traitance keep their price.
  a.parametres = a.parametres.avec("majorationMateriaux", Valeur("5")).avec("chargesSociales", Valeur("40"));
  EXPECT_EQ(prixDans(a, "ciment"), "99750");
  EXPECT_EQ(prixDans(a, "macon"), "3500");
  EXPECT_EQ(prixDans(a, "pelle"), "45000");
  EXPECT_EQ(prixDans(a, "st"), "14500");
  EXPECT_EQ(prixDans(a, "bizarre"), "abc");  // passed on untouched, then missing for the computation
  EXPECT_EQ(prixDans(a, "absente"), std::nullopt);
  a.prix = a.prix.avec("majorationMateriaux", Valeur("0"));  // the affaire's 0 switches the company value off
  EXPECT_EQ(prixDans(a, "ciment"), "95000");
  // A negative affaire value lowers the price: 95000 x 0.9 = 85500.
  a.prix = a.prix.avec("majorationMateriaux", Valeur("-10"));
  EXPECT_EQ(prixDans(a, "ciment"), "85500");
}

TEST(Equipe, CrewAndOutputGiveHoursPerUnit) {
  auto ids = idsSequentiels("o");
  Valeur e = test::etatAvecBibliotheque();
  test::ressource(e, "macon", "main_oeuvre", "h", "2500");
  test::ressource(e, "betonniere", "materiel", "j", "24000");
  test::ressource(e, "sable", "materiau", "m³", "12000");
  // Ids are drawn in sequence, so the ouvrage is o-1 and its lines o-2 and o-3.
  Creee o = creerOuvrage(e, ids);
  e = o.etat;
  // A typed line of the mason (kept, then receiving the crew quantity) and a second one (removed).
  for (const char* q : {"5", "7"}) {
    auto l = ajouterLigne(e, o.id, ids);
    e = modifierLigne(
        l->etat, o.id, l->id,
        Valeur::objet({{"ressourceId", Valeur("macon")}, {"quantite", Valeur(q)}, {"perte", Valeur("3")}}));
  }
  Valeur equipe = Valeur::depuisJson(
      R"([{"id":"m1","ressourceId":"macon","nombre":"2"},{"id":"m2","ressourceId":"betonniere","nombre":"1"},)"
      R"({"id":"m3","ressourceId":"sable","nombre":"1"},{"id":"m4","ressourceId":null,"nombre":"1"}])");
  // At 8 hours a day and an output of 8, two masons give 2 x 8 / 8 = 2 h per unit and the mixer,
  // counted in days, 1 / 8 = 0.125. The typed line o-2 keeps its loss and takes the crew quantity,
  // o-3 is dropped and o-4 is new.
  Valeur r = modifierEquipe(e, o.id, Valeur::objet({{"rendement", Valeur("8")}, {"equipe", equipe}}), "8", ids);
  EXPECT_EQ(r["ouvrages"][o.id]["lignes"].enJson(),
            R"([{"equipe":true,"id":"o-2","perte":"3","quantite":"2","ressourceId":"macon"},)"
            R"({"equipe":true,"id":"o-4","perte":"","quantite":"0.125","ressourceId":"betonniere"}])");
  // Sable is counted in m³, not a time unit, so its member gets a message; the member with a null
  // resource yields no line.
  auto q = quantitesEquipe(r, r["ouvrages"][o.id], "8");
  EXPECT_EQ(q[2].message, "Unité de temps attendue (h ou j) : m³");
  EXPECT_EQ(quantitesEquipe(r, r["ouvrages"][o.id], "0")[0].message, "Heures par jour invalide : 0");

  // Emptying the output drops every crew line; recomputing the same thing keeps the same record.
  Valeur vide = modifierEquipe(r, o.id, Valeur::objet({{"rendement", Valeur("")}}), "8", ids);
  EXPECT_TRUE(vide["ouvrages"][o.id]["lignes"].elements().empty());
  // Recomputing an unchanged crew gives back an equal document.
  EXPECT_TRUE(recalculerEquipe(r, o.id, "8", ids).memeValeur(r));
  // Members of one resource add up, the running sum kept to 6 decimals.
  Valeur trois = modifierEquipe(
      r, o.id,
      Valeur::objet(
          {{"rendement", Valeur("3")},
           {"equipe",
            Valeur::depuisJson(
                R"([{"id":"a","ressourceId":"betonniere","nombre":"1"},{"id":"b","ressourceId":"betonniere","nombre":"1"}])")}}),
      "8", ids);
  // Two mixers at output 3 each add 1 / 3 = 0.333333, so the result is 0.666666 rather than
  // 0.666667.
  EXPECT_EQ(texteDe(trois["ouvrages"][o.id]["lignes"].elements().at(0), "quantite"), "0.666666");
}

TEST(Ouvrages, CodesCountTheOuvragesAndDuplicatesGetNewIds) {
  auto ids = idsSequentiels("o");
  Valeur e = ressourcesParDefaut();
  std::vector<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    Creee c = creerOuvrage(e, ids, Valeur::objet({{"designation", Valeur("Béton")}}));
    e = c.etat;
    codes.emplace_back(texteDe(e["ouvrages"][c.id], "code"));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"OUV-001", "OUV-002", "OUV-003"}));
  e = supprimerOuvrage(e, "o-1");
  // After o-1 is deleted two ouvrages remain, so the next code is OUV-003, the same as o-3's; this
  // creation is not kept in e.
  EXPECT_EQ(texteDe(creerOuvrage(e, ids).etat["ouvrages"]["o-4"], "code"), "OUV-003");

  e = ajouterLigne(e, "o-2", ids)->etat;
  // The copy takes the suffix on its designation, keeps the code OUV-002, gets new line ids and is
  // placed right after o-2; o-4 is absent because its state was discarded.
  auto copie = dupliquerOuvrage(e, "o-2", ids, "(copie)");
  ASSERT_TRUE(copie);
  const Valeur& c = copie->etat["ouvrages"][copie->id];
  EXPECT_EQ(texteDe(c, "designation"), "Béton (copie)");
  EXPECT_EQ(texteDe(c, "code"), "OUV-002");
  EXPECT_NE(texteDe(c["lignes"].elements()[0], "id"), texteDe(e["ouvrages"]["o-2"]["lignes"].elements()[0], "id"));
  EXPECT_EQ(copie->etat["ordreOuvrages"].enJson(), R"(["o-2",")" + copie->id + R"(","o-3"])");
}

TEST(Tarification, CopyOnWriteAndTheNewVersionSignal) {
  auto ids = idsSequentiels("l");
  Valeur e = test::etatAvecBibliotheque();
  Creee o = creerOuvrage(e, ids);
  e = o.etat;
  for (const char* q : {"0.35", "0.4"}) {
    auto l = ajouterLigne(e, o.id, ids);
    e = modifierLigne(l->etat, o.id, l->id,
                      Valeur::objet({{"ressourceId", Valeur("ciment")}, {"quantite", Valeur(q)}}));
  }
  Valeur prix = lierOuvrage(prixParDefaut(), "p", o.id);
  // "lie" while the linked ouvrage exists, "ouvrage_supprime" when it is missing from the given
  // map, "sans_ouvrage" when the poste links none.
  EXPECT_EQ(etatLien(tarificationPoste(prix, "p"), e["ouvrages"]), "lie");
  EXPECT_EQ(etatLien(tarificationPoste(prix, "p"), Valeur::objet()), "ouvrage_supprime");
  EXPECT_EQ(etatLien(tarificationPoste(prix, "q"), e["ouvrages"]), "sans_ouvrage");

  // Editing one quantity copies every line; the ouvrage is untouched.
  Valeur modifie = modifierComposition(prix, "p", e["ouvrages"], [](const Valeur& lignes) {
    return lignes.avecElement(0, lignes.elements()[0].avec("quantite", Valeur("0.5")));
  });
  Valeur t = tarificationPoste(modifie, "p");
  EXPECT_EQ(etatLien(t, e["ouvrages"]), "modifie");
  EXPECT_EQ(t["composition"].elements().size(), 2u);
  EXPECT_FALSE(nouvelleVersion(t, e["ouvrages"]));
  // The fingerprint lists each source line as resource, quantity and loss, recorded when the copy
  // was made; nouvelleVersion compares it with the ouvrage's current lines.
  EXPECT_EQ(texteDe(t, "empreinteOrigine"), R"([["ciment","0.35",""],["ciment","0.4",""]])");

  // The ouvrage changes later: the signal shows, and goes away when the version is kept.
  Valeur e2 = supprimerLigne(e, o.id, texteDe(e["ouvrages"][o.id]["lignes"].elements()[1], "id"));
  EXPECT_TRUE(nouvelleVersion(t, e2["ouvrages"]));
  // Lines pair by resource and occurrence: ciment#0 differs in quantity (0.5 against 0.35), and
  // ciment#1 is in the copy only.
  auto diff = comparerCompositions(t["composition"], e2["ouvrages"][o.id]["lignes"]);
  ASSERT_EQ(diff.size(), 2u);
  EXPECT_EQ(diff[0].type, "modifiee");
  EXPECT_EQ(diff[0].cle, "ciment#0");
  EXPECT_EQ(diff[1].type, "retiree");
  EXPECT_EQ(diff[1].cle, "ciment#1");
  // Keeping the version takes the fingerprint from the changed ouvrage so the signal clears;
  // reprendreOuvrage brings the link back to "lie".
  Valeur garde = garderVersion(modifie, "p", e2["ouvrages"]);
  EXPECT_FALSE(nouvelleVersion(tarificationPoste(garde, "p"), e2["ouvrages"]));
  EXPECT_EQ(etatLien(tarificationPoste(reprendreOuvrage(garde, "p"), "p"), e2["ouvrages"]), "lie");

  // No ouvrage and no copy: nothing to edit.
  Valeur rien =
      modifierComposition(prixParDefaut(), "p", e["ouvrages"], [](const Valeur& l) { return l.ajoute(Valeur()); });
  // With no link and no copy, the edit is discarded and no poste entry is created.
  EXPECT_TRUE(rien["postes"].nombreDeMembres() == 0);
}

TEST(Tarification, ChangingTheSourceDropsThePricedFileOrigin) {
  Valeur prix = modifierTarification(
      prixParDefaut(), "p",
      Valeur::depuisJson(R"({"source":"direct","debourse":"100","origine":{"fichier":"a.xlsx"}})"));
  EXPECT_TRUE(prix["postes"]["p"].contient("origine"));
  // Changing the profit keeps the origin of a price imported from a file; changing the dry cost to
  // another value drops it.
  EXPECT_TRUE(
      modifierTarification(prix, "p", Valeur::depuisJson(R"({"benefice":"5"})"))["postes"]["p"].contient("origine"));
  EXPECT_FALSE(
      modifierTarification(prix, "p", Valeur::depuisJson(R"({"debourse":"110"})"))["postes"]["p"].contient("origine"));
  // Setting the same dry cost gives back an equal document, origin included.
  EXPECT_TRUE(modifierTarification(prix, "p", Valeur::depuisJson(R"({"debourse":"100"})")).memeValeur(prix));
  Valeur vide = prixParDefaut();
  EXPECT_TRUE(modifierTarification(vide, "p", Valeur::depuisJson(R"({"source":"ouvrage"})")).memeValeur(vide));
}

TEST(Similarite, JaccardOfDesignationWordsWithTheUnitPenalty) {
  std::vector<Candidat> c = {
      {"a", "Béton armé pour semelles", "m3"}, {"b", "Peinture", "m²"}, {"c", "BÉTON ARMÉ pour poteaux", "m³"}};
  // "pour" is dropped and case is ignored, so c matches fully, while a shares 2 of 4 words for
  // 0.5. m3 and m³ count as one unit, and b scores 0 and is left out.
  auto s = similariteDesignation("Béton armé pour poteaux", "m³", c);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].id, "c");
  EXPECT_DOUBLE_EQ(s[1].score, 0.5);
  // With a different unit the same 2-of-4 overlap falls from 0.5 to 0.2.
  EXPECT_DOUBLE_EQ(similariteDesignation("Béton armé pour poteaux", "m²", {c[0]})[0].score, 0.2);
  EXPECT_EQ(motsDesignation("Fourniture et pose de la Main d'œuvre, y compris sujétions"),
            (std::vector<std::string>{"main"}));
  EXPECT_EQ(ouvrageLePlusProche("Peinture acrylique", "m²", c)->id, "b");
  EXPECT_FALSE(ouvrageLePlusProche("Enduit", "m²", c));
  // Prepared once for many designations, the candidates give the very same scores and order.
  const CandidatsPrepares prepares(c);
  for (const char* d : {"Béton armé pour poteaux", "Peinture acrylique", "Enduit", "", "béton béton semelles"}) {
    for (const char* u : {"m³", "m²", ""}) {
      auto attendu = similariteDesignation(d, u, c, 5);
      auto obtenu = prepares.meilleurs(d, u, 5);
      ASSERT_EQ(obtenu.size(), attendu.size()) << d << " " << u;
      for (std::size_t i = 0; i < attendu.size(); ++i) {
        EXPECT_EQ(obtenu[i].id, attendu[i].id);
        EXPECT_DOUBLE_EQ(obtenu[i].score, attendu[i].score);
      }
    }
  }
  // Refined: stems, overlap, and numbers that do not match halve the score.
  EXPECT_DOUBLE_EQ(proximite("Agglos creux", "agglo creux"), 1.0);
  EXPECT_DOUBLE_EQ(proximite("Agglos creux de 15", "agglo creux de 20"), 0.5);
  // Two of the first side's three words appear in the second, and both of the second's in the
  // first: (2/3 + 1) / 2, accents aside.
  EXPECT_DOUBLE_EQ(proximite("Béton armé poteaux", "beton arme"), (2.0 / 3 + 1.0) / 2);
}

}  // namespace
}  // namespace ovrelia

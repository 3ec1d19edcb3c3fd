/*
 * Tests progress statements on a won contract. calculerSituations reads a document of settings and
 * successive situations, each holding cumulative entries per poste. For each situation it derives
 * the cumulative, previous and period amounts, then the revision, advance repayment, retention,
 * VAT base, VAT and net to pay, capping the cumulative at the contract amount. Revision comes from
 * a manual coefficient or from a formula of a fixed part plus weighted indices, which
 * validerFormule checks. Editing functions move a status one step at a time, ignore entries on
 * submitted or paid statements, and lock the settings once a statement is submitted. Unreadable
 * input gives an unavailable result with an error code instead of an exception.
 */
#include "execution/situations.hpp"
#include "core/calc_error.hpp"
#include "core/nombres.hpp"
#include "workspace/espace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovrelia {
namespace {

// A won affaire of 10 000 000 XOF before tax: poste A 100 u x 60 000, poste B
// 40 u x 100 000, and a poste C with no contract quantity and no price.
// Advance 10 %, repaid at 10 % of each period, retention 5 %, VAT 18 %.
const std::vector<PosteMarche> kPostes = {
    {"A", Decimal(100), Decimal(60000)}, {"B", Decimal(40), Decimal(100000)}, {"C", std::nullopt, std::nullopt}};
// The contract amount before tax equals A and B at full quantity (6 000 000 + 4 000 000). A's
// excess alone therefore pushes situation 3 over the cap.
const std::optional<Decimal> kMarche = Decimal(10'000'000);

// One cumulative entry. mode is quantite, or pourcent of the poste's contract quantity. valeur is
// the text as typed.
Valeur entree(const char* mode, const char* valeur) {
  return Valeur::objet({{"mode", Valeur(mode)}, {"valeur", Valeur(valeur)}});
}

// Defaults to a draft with a manual revision coefficient of 1, so no revision.
Valeur situation(const char* id, Valeur cumuls, const char* statut = "brouillon") {
  return Valeur::objet({{"id", Valeur(id)},
                        {"statut", Valeur(statut)},
                        {"cumuls", std::move(cumuls)},
                        {"coefficientRevision", Valeur("1")}});
}

// Settings are text percentages. The advance is 10 % of 10 000 000, which is 1 000 000.
Valeur document(std::vector<Valeur> situations) {
  return Valeur::objet(
      {{"reglages",
        Valeur::objet({{"avance", Valeur("10")}, {"tauxRemboursement", Valeur("10")}, {"tauxRetenue", Valeur("5")}})},
       {"situations", Valeur::tableau(std::move(situations))}});
}

// VAT is passed as the text "18", and amounts are rounded to 0 decimals.
CalculSituations calculer(const Valeur& doc) { return calculerSituations(doc, kPostes, kMarche, "18", 0); }

struct Attendu {
  const char *cumul, *precedent, *periode;
  bool plafonnee;
  const char *revision, *remboursement, *retenue, *base, *tva, *net;
};

void verifier(const ResultatSituation& r, const Attendu& a, int n) {
  // SCOPED_TRACE tags every failure below with the situation number.
  SCOPED_TRACE("situation " + std::to_string(n));
  EXPECT_EQ(r.montantCumul.toString(), a.cumul);
  EXPECT_EQ(r.montantPrecedent.toString(), a.precedent);
  EXPECT_EQ(r.montantPeriode.toString(), a.periode);
  EXPECT_EQ(r.plafonnee, a.plafonnee);
  EXPECT_EQ(r.revision.toString(), a.revision);
  EXPECT_EQ(r.remboursementAvance.toString(), a.remboursement);
  EXPECT_EQ(r.retenue.toString(), a.retenue);
  EXPECT_EQ(r.baseTva.toString(), a.base);
  EXPECT_EQ(r.tva.toString(), a.tva);
  EXPECT_EQ(r.netAPayer.toString(), a.net);
}

TEST(Situations, SuccessiveStatementsUpToAndPastTheContract) {
  Valeur doc = document({
      // 1: 30 % of A and B = 1 800 000 + 1 200 000.
      situation("s1", Valeur::objet({{"A", entree("pourcent", "30")}, {"B", entree("quantite", "12")}}), "payee"),
      // 2: nothing new: everything carried forward, nothing billed.
      situation("s2", Valeur::objet(), "validee"),
      // 3: A at 110 u (6 600 000, beyond its quantity) and B complete (4 000 000):
      // 10 600 000 capped at 10 000 000.
      situation("s3", Valeur::objet({{"A", entree("quantite", "110")}, {"B", entree("pourcent", "100")}}), "soumise"),
      // 4: nothing new after the capped one: its previous amount is the contract, not 10 600 000.
      situation("s4", Valeur::objet()),
  });
  CalculSituations c = calculer(doc);
  // When disponible is false, erreur.code says why and there are no situations to read.
  ASSERT_TRUE(c.disponible) << c.erreur.code;
  EXPECT_EQ(c.avance.toString(), "1000000");
  ASSERT_EQ(c.situations.size(), 4u);
  // Period 3 000 000; repaid 10 % = 300 000; retention 5 % = 150 000; VAT base
  // 2 700 000; VAT 18 % = 486 000; net 2 700 000 + 486 000 - 150 000.
  verifier(c.situations[0], {"3000000", "0", "3000000", false, "0", "300000", "150000", "2700000", "486000", "3036000"},
           1);
  // The cumulative is carried forward from s1, so the period and every deduction are zero.
  verifier(c.situations[1], {"3000000", "3000000", "0", false, "0", "0", "0", "0", "0", "0"}, 2);
  // Period 10 000 000 - 3 000 000; repaid 700 000 (what remains of the advance);
  // retention 350 000; base 6 300 000; VAT 1 134 000; net 7 084 000.
  verifier(c.situations[2],
           {"10000000", "3000000", "7000000", true, "0", "700000", "350000", "6300000", "1134000", "7084000"}, 3);
  // The advance is repaid in full: nothing more to withhold, and nothing negative billed.
  verifier(c.situations[3], {"10000000", "10000000", "0", true, "0", "0", "0", "0", "0", "0"}, 4);

  // Situation 3 at poste level: A goes from 30 to 110, a period of 80 x 60 000 = 4 800 000. A is
  // flagged beyond its contract quantity, while the cap applies only to the statement's total
  // amount.
  const PosteSituation& a3 = c.situations[2].postes[0];
  EXPECT_EQ(a3.cumul.toString(), "110");
  EXPECT_EQ(a3.periode.toString(), "80");
  EXPECT_EQ(a3.montantPeriode.toString(), "4800000");
  EXPECT_TRUE(a3.depassement);
  EXPECT_FALSE(a3.recul);
  // In quantite mode the cumulative is the typed quantity: 12 of B's 40.
  EXPECT_EQ(c.situations[0].postes[1].cumul.toString(), "12");
  EXPECT_EQ(c.situations[3].postes[1].cumul.toString(), "40");  // carried forward
}

TEST(Situations, CumulativeBelowThePreviousOneBillsANegativePeriod) {
  Valeur doc = document({situation("s1", Valeur::objet({{"A", entree("quantite", "50")}}), "validee"),
                         situation("s2", Valeur::objet({{"A", entree("quantite", "45")}}))});
  CalculSituations c = calculer(doc);
  ASSERT_TRUE(c.disponible);
  const PosteSituation& a = c.situations[1].postes[0];
  EXPECT_TRUE(a.recul);
  // The period is 45 - 50 = -5, and its amount is -5 x 60 000 = -300 000.
  EXPECT_EQ(a.periode.toString(), "-5");
  EXPECT_EQ(c.situations[1].montantPeriode.toString(), "-300000");
  // A negative period repays nothing; the retention follows the period.
  EXPECT_EQ(c.situations[1].remboursementAvance.toString(), "0");
  EXPECT_EQ(c.situations[1].retenue.toString(), "-15000");
}

TEST(Situations, RevisionByAFormulaWithTwoIndices) {
  // Weights are read as typed numbers, so "0,25" is 0.25. Index codes match regardless of case and
  // surrounding spaces, as " bt01 " and "TP02" show.
  Valeur formule = Valeur::objet(
      {{"fixe", Valeur("0.15")},
       {"termes",
        Valeur::tableau(
            {Valeur::objet({{"code", Valeur("BT01")}, {"coefficient", Valeur("0.60")}, {"base", Valeur("100")}}),
             Valeur::objet({{"code", Valeur("tp02")}, {"coefficient", Valeur("0,25")}, {"base", Valeur("200")}})})}});
  // 0.15 + 0.60 x 110 / 100 + 0.25 x 196 / 200 = 0.15 + 0.66 + 0.245.
  Valeur indices = Valeur::objet({{" bt01 ", Valeur("110")}, {"TP02", Valeur("196")}});
  // The coefficient is 1.055, so the revision applied to a period is 5.5 % of its amount.
  EXPECT_EQ(appliquerFormule(formule, indices).toString(), "1.055");

  Valeur s1 = situation("s1", Valeur::objet({{"A", entree("pourcent", "30")}, {"B", entree("pourcent", "30")}}))
                  .avec("indices", indices);
  // The situation carries its own month's indices, while the formula sits on the document.
  Valeur doc = document({s1}).avec("formule", formule);
  CalculSituations c = calculer(doc);
  ASSERT_TRUE(c.disponible);
  const ResultatSituation& r = c.situations[0];
  // etat records where the coefficient came from: formule here, against indices_manquants and
  // formule_invalide below.
  EXPECT_EQ(r.coefficient.etat, "formule");
  // Revision 5.5 % of 3 000 000 = 165 000; retention 5 % of 3 165 000 = 158 250;
  // base 3 165 000 - 300 000 = 2 865 000; VAT 515 700; net 2 865 000 + 515 700 - 158 250.
  verifier(r, {"3000000", "0", "3000000", false, "165000", "300000", "158250", "2865000", "515700", "3222450"}, 1);

  // A month without one of the indices applies no revision, and says so.
  Valeur sansIndice = document({s1.avec("indices", Valeur::objet({{"BT01", Valeur("110")}}))}).avec("formule", formule);
  // With TP02 absent, coefficientDeRevision falls back to the text "1" and names the cause in
  // etat.
  CoefficientRevision k = coefficientDeRevision(sansIndice, sansIndice["situations"].elements()[0]);
  EXPECT_EQ(k.etat, "indices_manquants");
  EXPECT_EQ(k.coefficient, "1");
  EXPECT_EQ(calculer(sansIndice).situations[0].revision.toString(), "0");
  // A formula that does not check applies none either.
  Valeur fausse = sansIndice.avec("formule", formule.avec("fixe", Valeur("0.2")));
  // A fixed part of 0.2 makes 0.2 + 0.60 + 0.25 = 1.05. The check uses s1, which has both indices,
  // so only the formula is at fault.
  EXPECT_EQ(coefficientDeRevision(fausse, s1).etat, "formule_invalide");
}

TEST(Situations, FormulaChecks) {
  auto terme = [](const char* code, const char* b, const char* base) {
    return Valeur::objet({{"code", Valeur(code)}, {"coefficient", Valeur(b)}, {"base", Valeur(base)}});
  };
  struct Cas {
    const char* nom;
    const char* fixe;
    std::vector<Valeur> termes;
    std::vector<std::string> erreurs;
    const char* somme;  // "" for none
  } cas[] = {
      {"valid", "0.15", {terme("BT01", "0.85", "100")}, {}, "1"},
      {"zero base", "0.15", {terme("BT01", "0.85", "0")}, {"base_nulle"}, "1"},
      {"repeated index", "0.1", {terme("BT01", "0.45", "100"), terme(" bt01", "0.45", "90")}, {"code_double"}, "1"},
      {"weights not summing to one", "0.15", {terme("BT01", "0.80", "100")}, {"somme"}, "0.95"},
      {"unreadable weight", "0.15", {terme("BT01", "5%", "100")}, {"nombre_invalide"}, ""},
      {"negative fixed part, no code", "-0.15", {terme("", "1.15", "100")}, {"nombre_invalide", "code_vide"}, ""},
  };
  // Worked sums: 0.15 + 0.80 = 0.95 raises somme. 0.1 + 0.45 + 0.45 = 1 passes, but "BT01" and "
  // bt01" collide once trimmed and case-folded. An unreadable number leaves no sum at all.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    VerificationFormule v =
        validerFormule(Valeur::objet({{"fixe", Valeur(c.fixe)}, {"termes", Valeur::tableau(c.termes)}}));
    EXPECT_EQ(v.erreurs, c.erreurs);
    // somme is optional; the empty string in the table stands for absent.
    EXPECT_EQ(v.somme ? v.somme->toString() : "", c.somme);
  }
  Valeur invalide =
      Valeur::objet({{"fixe", Valeur("0.15")}, {"termes", Valeur::tableau({terme("BT01", "0.80", "0")})}});
  try {
    // Applying an invalid formula throws CalcError, and the message joins every error code with
    // commas.
    appliquerFormule(invalide, Valeur::objet());
    FAIL();
  } catch (const CalcError& e) {
    EXPECT_STREQ(e.what(), "Formule de révision invalide : base_nulle, somme");
  }
}

TEST(Situations, UnreadableEntriesMakeTheComputationUnavailable) {
  struct Cas {
    const char* nom;
    Valeur doc;
    const char* code;
  } cas[] = {
      {"percent sign", document({situation("s1", Valeur::objet({{"A", entree("quantite", "5%")}}))}),
       "situations.avancementInvalide"},
      {"thousands and decimal separators",
       document({situation("s1", Valeur::objet({{"A", entree("quantite", "1.200,5")}}))}),
       "situations.avancementInvalide"},
      {"negative cumulative", document({situation("s1", Valeur::objet({{"A", entree("quantite", "-3")}}))}),
       "situations.avancementInvalide"},
      {"percentage without contract quantity",
       document({situation("s1", Valeur::objet({{"C", entree("pourcent", "50")}}))}),
       "situations.pourcentSansQuantite"},
      {"manual coefficient", document({situation("s1", Valeur::objet()).avec("coefficientRevision", Valeur("1,0,5"))}),
       "situations.coefficientInvalide"},
      {"retention rate", document({}).avec("reglages", Valeur::objet({{"tauxRetenue", Valeur("5 %")}})),
       "situations.tauxRetenueInvalide"},
  };
  // Every case gives disponible false, no situations and one specific code, rather than an
  // exception.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    CalculSituations r = calculer(c.doc);
    EXPECT_FALSE(r.disponible);
    EXPECT_TRUE(r.situations.empty());
    EXPECT_EQ(r.erreur.code, c.code);
  }
  // Without a contract amount nothing is computed, even with no situations.
  EXPECT_EQ(calculerSituations(document({}), kPostes, std::nullopt, "18", 0).erreur.code, "situations.marcheInconnu");
  // A decimal comma is a typed number like any other.
  EXPECT_TRUE(calculer(document({situation("s1", Valeur::objet({{"A", entree("quantite", " 12,5 ")}}))})).disponible);
}

TEST(Situations, EntriesReadAsTypedNumbers) {
  // Each pair must read the same, whichever way the entry is written.
  struct Cas {
    const char* mode;
    const char* a;
    const char* b;
    const char* cumul;  // of poste A (contract quantity 100)
  } cas[] = {
      {"quantite", "12,5", "12.500", "12.5"}, {"quantite", "-0", "0", "0"},     {"pourcent", "33,3", "33.30", "33.3"},
      {"pourcent", "0.5", "0,50", "0.5"},     {"quantite", "0012", "12", "12"}, {"pourcent", "100", "1e2", "100"},
  };
  // Each pair must give the same cumulative. In pourcent mode that is the percentage of A's 100 u:
  // 33.3 % gives 33.3, and 0.5 % gives 0.5.
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.a + " / " + c.b);
    for (const char* texte : {c.a, c.b}) {
      CalculSituations r = calculer(document({situation("s1", Valeur::objet({{"A", entree(c.mode, texte)}}))}));
      // "1e2" is the only spelling in the table expected to be unavailable, so its cumul check is
      // skipped.
      if (std::string_view(texte) == "1e2") {
        EXPECT_FALSE(r.disponible) << "an exponent is not a typed number";
        continue;
      }
      ASSERT_TRUE(r.disponible) << texte;
      EXPECT_EQ(r.situations[0].postes[0].cumul.toString(), c.cumul);
    }
  }
}

TEST(Situations, StatusesMoveOneStepAndOnlyTheLastGoesBack) {
  Valeur doc = situationsParDefaut();
  // The first statement from default settings starts as a draft.
  doc = nouvelleSituation(doc, "s1", "2026-01-31");
  EXPECT_TRUE(nouvelleSituation(doc, "s2", "2026-02-28").memeValeur(doc)) << "a draft is still open";
  auto statut = [](const Valeur& d, std::size_t i) {
    return std::string(texteDe(d["situations"].elements()[i], "statut"));
  };
  struct Pas {
    const char* id;
    const char* vers;
    const char* attendu;  // the situation's status afterwards
  } pas[] = {
      {"s1", "validee", "brouillon"},                                  // skipping a step
      {"s1", "soumise", "soumise"},     {"s1", "soumise", "soumise"},  // twice
      {"s1", "brouillon", "brouillon"}, {"s1", "soumise", "soumise"},
      {"s1", "validee", "validee"},     {"s1", "brouillon", "validee"},  // no way back once validated
      {"s1", "payee", "payee"},         {"s1", "inconnu", "payee"},
  };
  // Statuses go brouillon, soumise, validee, payee. Skipping a step, naming an unknown status or
  // going back from validee leaves the status unchanged, and repeating the current status is a
  // no-op. Going back from soumise to brouillon is allowed.
  for (const Pas& p : pas) {
    // changerStatutSituation returns a new document, which the loop carries into the next step.
    doc = changerStatutSituation(doc, p.id, p.vers);
    EXPECT_EQ(statut(doc, 0), p.attendu) << p.vers;
  }
  doc = nouvelleSituation(doc, "s2", "2026-02-28");
  doc = nouvelleSituation(doc, "s3", "2026-03-31");
  // s3 is refused because s2 is still a draft, so there are two situations and s2 is numbered 2.
  ASSERT_EQ(doc["situations"].elements().size(), 2u);
  EXPECT_EQ(doc["situations"].elements()[1]["numero"].enJson(), "2");
  // Entries only while in draft.
  doc = saisirCumul(doc, "s2", "A", "pourcent", "40");
  EXPECT_EQ(texteDe(doc["situations"].elements()[1]["cumuls"]["A"], "valeur"), "40");
  EXPECT_TRUE(saisirCumul(doc, "s1", "A", "quantite", "1").memeValeur(doc)) << "paid";
  doc = changerStatutSituation(doc, "s2", "soumise");
  EXPECT_TRUE(saisirCumul(doc, "s2", "A", "quantite", "1").memeValeur(doc)) << "submitted";
  EXPECT_TRUE(supprimerDerniere(doc).memeValeur(doc)) << "only a draft is deleted";
  doc = changerStatutSituation(doc, "s2", "brouillon");
  doc = saisirCumul(doc, "s2", "A", "quantite", "  ");
  EXPECT_FALSE(doc["situations"].elements()[1]["cumuls"].contient("A")) << "a blank entry removes it";
  // With s2 back in draft, the last statement can be deleted.
  doc = supprimerDerniere(doc);
  EXPECT_EQ(doc["situations"].elements().size(), 1u);
}

TEST(Situations, SettingsAreReadAndLockOnceAStatementIsSubmitted) {
  Valeur doc = situationsParDefaut();
  // "12,5" is stored as "12.5". The repayment rate follows the advance only while the two are
  // equal.
  doc = modifierReglage(doc, "avance", "12,5");
  EXPECT_EQ(texteDe(doc["reglages"], "avance"), "12.5");
  EXPECT_EQ(texteDe(doc["reglages"], "tauxRemboursement"), "12.5") << "followed the advance";
  doc = modifierReglage(doc, "tauxRemboursement", "20");
  doc = modifierReglage(doc, "avance", "15");
  EXPECT_EQ(texteDe(doc["reglages"], "tauxRemboursement"), "20") << "no longer equal: left alone";
  // A percent sign, a negative value, a dot for thousands and letters all throw DonneeInvalide
  // with the same code.
  for (const char* faux : {"5%", "-3", "1.200,5", "abc"}) {
    SCOPED_TRACE(faux);
    try {
      modifierReglage(doc, "tauxRetenue", faux);
      ADD_FAILURE();
    } catch (const DonneeInvalide& e) {
      EXPECT_EQ(e.detail().code, "situations.nombrePositif");
    }
  }
  Valeur formule = Valeur::objet({{"fixe", Valeur("0.15")}, {"termes", Valeur::tableau()}});
  // fixerFormule does not throw on a formula whose weights sum to 0.15 rather than one.
  doc = fixerFormule(doc, formule);
  doc = nouvelleSituation(doc, "s1", "2026-01-31");
  doc = changerStatutSituation(doc, "s1", "soumise");
  // One submitted statement is enough to lock both the settings and the formula.
  EXPECT_TRUE(reglagesVerrouilles(doc));
  auto refuse = [&](auto f) {
    try {
      f();
      ADD_FAILURE();
    } catch (const DonneeInvalide& e) {
      EXPECT_EQ(e.detail().code, "situations.reglagesVerrouilles");
    }
  };
  refuse([&] { modifierReglage(doc, "tauxRetenue", "7"); });
  refuse([&] { fixerFormule(doc, Valeur()); });
  // Setting what is already there changes nothing and is not refused.
  EXPECT_TRUE(modifierReglage(doc, "tauxRetenue", "5").memeValeur(doc));
}

}  // namespace
}  // namespace ovrelia

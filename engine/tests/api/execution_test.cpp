// The execution operations on the demonstration project once won: statements
// entered, moved through their statuses and refused in a read-only workspace;
// real costs against the budget.
#include "api/espace_api.hpp"
#include "workspace/stockage_memoire.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Bench on the demonstration project: the constructor creates it through prix.demo and keeps its
// id, and every call made through brut or appeler gets that affaire added to its arguments.
struct Banc {
  StockageMemoire stockage;
  int n = 0;
  EspaceApi api;
  std::string affaire;
  // The body runs after api is built, so prix.demo can be called here; affaire stays empty until
  // then.
  Banc() : api(ports(), nullptr) { affaire = std::string(appeler("prix.demo", Valeur::objet())["affaire"].texte()); }
  Ports ports() {
    Ports p;
    p.stockage = &stockage;
    p.maintenant = [] { return std::string("2026-12-13T09:00:00.000Z"); };
    p.nouvelId = [this] { return "x-" + std::to_string(++n); };
    return p;
  }
  // Returns the whole answer, ok or not, for the calls expected to be refused.
  Valeur brut(const char* op, Valeur args) {
    return Valeur::depuisJson(api.appeler(op, args.avec("affaire", Valeur(affaire)).enJson()));
  }
  Valeur appeler(const char* op, Valeur args) {
    Valeur r = brut(op, std::move(args));
    EXPECT_TRUE(r["ok"].booleen()) << op << " " << r.enJson();
    return r["resultat"];
  }
  // Moves the affaire through remettre and then gagner; each cycle action must answer true.
  void gagner() {
    for (const char* a : {"remettre", "gagner"})
      EXPECT_TRUE(appeler("cycle.executer", Valeur::objet({{"action", Valeur(a)}})).booleen()) << a;
  }
};

TEST(Execution, StatementsOfAWonAffaire) {
  Banc b;
  // Statements open only on a won affaire: before that, creating one answers null and the view is
  // closed.
  EXPECT_TRUE(b.appeler("situations.nouvelle", Valeur::objet()).estNull()) << "not won yet";
  EXPECT_FALSE(b.appeler("situations.vue", Valeur::objet())["ouverte"].booleen());
  b.gagner();
  Valeur vue = b.appeler("situations.vue", Valeur::objet());
  ASSERT_TRUE(vue["ouverte"].booleen());
  std::string marche(vue["marche"].texte());
  std::vector<std::string> postes;
  Valeur lignes = b.appeler("situations.lignes", Valeur::objet());
  // Collects the ids of the poste rows whose quantite is text.
  for (const Valeur& l : lignes.elements())
    if (texteDe(l, "type") == "poste" && l["quantite"].estTexte()) postes.emplace_back(l["id"].texte());
  ASSERT_GE(postes.size(), 2u);

  // An advance of 10 is set before the first statement, so its repayment can be checked once all
  // the work has been claimed.
  b.appeler("situations.reglage", Valeur::objet({{"champ", Valeur("avance")}, {"valeur", Valeur("10")}}));
  Valeur creee = b.appeler("situations.nouvelle", Valeur::objet());
  ASSERT_TRUE(creee.estTexte());
  std::string s1(creee.texte());
  vue = b.appeler("situations.vue", Valeur::objet());
  ASSERT_EQ(vue["situations"].elements().size(), 1u);
  EXPECT_EQ(texteDe(vue, "choisie"), s1);
  EXPECT_EQ(texteDe(vue["situations"].elements()[0], "date"), "2026-12-13");
  EXPECT_FALSE(vue["peutCreer"].booleen()) << "a draft is open";
  // Every poste at 100 %: the whole contract, exactly.
  for (const std::string& p : postes)
    b.appeler("situations.saisir", Valeur::objet({{"situation", Valeur(s1)},
                                                  {"poste", Valeur(p)},
                                                  {"mode", Valeur("pourcent")},
                                                  {"valeur", Valeur("100")}}));
  vue = b.appeler("situations.vue", Valeur::objet());
  // At 100 % on every poste, the period amount equals the whole contract amount shown as marche.
  EXPECT_EQ(texteDe(vue["resultat"], "montantPeriode"), marche);
  EXPECT_EQ(texteDe(vue["resultat"], "remboursementAvance"), texteDe(vue, "avance")) << "repaid in full at 100 %";

  // Submitting moves the draft to soumise; asking for the same transition a second time answers
  // false.
  EXPECT_TRUE(b.appeler("situations.statut", Valeur::objet({{"situation", Valeur(s1)}, {"statut", Valeur("soumise")}}))
                  .booleen());
  EXPECT_FALSE(b.appeler("situations.statut", Valeur::objet({{"situation", Valeur(s1)}, {"statut", Valeur("soumise")}}))
                   .booleen());
  // Locked settings are refused with their reason.
  Valeur refus =
      b.brut("situations.reglage", Valeur::objet({{"champ", Valeur("tauxRetenue")}, {"valeur", Valeur("7")}}));
  // After the submission the retention rate can no longer be changed; the refusal carries its code
  // instead of ok.
  EXPECT_FALSE(refus["ok"].booleen());
  EXPECT_EQ(texteDe(refus["erreur"], "code"), "situations.reglagesVerrouilles") << refus.enJson();

  // The tool's answer: every situation with its per-poste amounts.
  Valeur calcul = b.appeler("situations.calcul", Valeur::objet());
  ASSERT_EQ(calcul["situations"].elements().size(), 1u);
  const Valeur& s = calcul["situations"].elements()[0];
  EXPECT_EQ(texteDe(s, "statut"), "soumise");
  // Amounts per poste are keyed by poste id.
  EXPECT_TRUE(s["postes"][postes[0]]["montantCumul"].estTexte());

  // A reader changes nothing.
  b.api.espace().fixerLectureSeule(true);
  // The store's JSON before the refused calls, compared after them to show that nothing was
  // written.
  std::string avant = b.api.espace().magasin("situations").etat().enJson();
  for (const char* op : {"situations.nouvelle", "situations.supprimer"})
    EXPECT_FALSE(b.brut(op, Valeur::objet())["ok"].booleen()) << op;
  EXPECT_FALSE(
      b.brut("situations.statut", Valeur::objet({{"situation", Valeur(s1)}, {"statut", Valeur("brouillon")}}))["ok"]
          .booleen());
  EXPECT_EQ(b.api.espace().magasin("situations").etat().enJson(), avant);
}

TEST(Execution, RealCostsAgainstTheBudget) {
  Banc b;
  EXPECT_FALSE(b.appeler("budget.vue", Valeur::objet())["ouvert"].booleen());
  b.gagner();
  Valeur vue = b.appeler("budget.vue", Valeur::objet());
  ASSERT_TRUE(vue["ouvert"].booleen());
  std::string lot(vue["lots"].elements()[0]["id"].texte());
  // The budget is read before any cost is entered, so the check below shows that real costs leave
  // it unchanged.
  std::string budgetAvant(vue["indicateurs"]["budget"].texte());
  // Builds a cost on the first lot with the given amount text; only the amount varies between
  // calls.
  auto cout = [&](const char* montant) {
    return Valeur::objet({{"cout", Valeur::objet({{"date", Valeur("2026-12-10")},
                                                  {"libelle", Valeur("Ciments du Sahel")},
                                                  {"reference", Valeur("")},
                                                  {"montant", Valeur(montant)},
                                                  {"categorie", Valeur("materiau")},
                                                  {"lotId", Valeur(lot)}})}});
  };
  // Amount text with spaces as thousands separators is accepted, and reported below as 1500000.
  Valeur id = b.appeler("couts.ajouter", cout("1 500 000"));
  ASSERT_TRUE(id.estTexte());
  // A percentage is not a valid amount and is refused with couts.montantInvalide.
  Valeur refus = b.brut("couts.ajouter", cout("5%"));
  EXPECT_EQ(texteDe(refus["erreur"], "code"), "couts.montantInvalide");
  vue = b.appeler("budget.vue", Valeur::objet());
  EXPECT_EQ(texteDe(vue["indicateurs"], "reel"), "1500000");
  EXPECT_EQ(texteDe(vue["indicateurs"], "budget"), budgetAvant);
  Valeur couts = b.appeler("couts.liste", Valeur::objet());
  ASSERT_EQ(couts.elements().size(), 1u);
  EXPECT_EQ(couts.elements()[0]["id"], id);
  // The first group is the lot the cost was entered on, and it carries the same real total.
  const Valeur& groupe = vue["groupes"].elements()[0];
  EXPECT_EQ(texteDe(groupe, "lot"), lot);
  EXPECT_EQ(texteDe(groupe, "reel"), "1500000");
  // Deleting the only cost brings the real total back to 0.
  EXPECT_TRUE(b.appeler("couts.supprimer", Valeur::objet({{"id", id}})).booleen());
  EXPECT_EQ(texteDe(b.appeler("budget.vue", Valeur::objet())["indicateurs"], "reel"), "0");
}

}  // namespace
}  // namespace ovrelia

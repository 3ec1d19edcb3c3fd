// Workspace operations of the execution: the progress statements of a won
// affaire (their view, settings, formula, entries and statuses) and its
// budget with the real costs.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "core/nombres.hpp"
#include "execution/budget.hpp"
#include "execution/situations.hpp"
#include "pricing/chiffrage.hpp"
#include "workspace/registre.hpp"

#include <algorithm>
#include <functional>

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// The same wrapper as the workspace operations use: the role check through `exigerModifiable` runs
// before the body, and `F` is rebuilt with `F{}` at each call.
template <class F>
void ajouterModifiante(RegistreOperations& r, const char* nom, F) {
  r.ajouter(
      nom, +[](ContexteEspace& c, const Valeur& a, Joint j) -> Valeur {
        c.espace.exigerModifiable();
        return F{}(c, a, j);
      });
}

// Situations and the budget open once the contract is won.
bool executionOuverte(Espace& e, std::string_view affaire) {
  // An affaire missing from the registry gives false rather than an error, so the views can still
  // answer and simply report execution as closed.
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  if (!fiche) return false;
  std::string_view s = texteDe(*fiche, "statut");
  return s == "gagnee" || s == "execution" || s == "terminee";
}

Valeur documentSituations(Espace& e, std::string_view affaire) {
  // The affaire's statements document lives under `parAffaire` in the `situations` store. An
  // affaire with no document yet gets `situationsParDefaut()`, so every reader sees the same
  // shape.
  const Valeur* d = e.magasin("situations").etat()["parAffaire"].trouver(affaire);
  return d ? *d : situationsParDefaut();
}

// A `Decimal` is sent as its text form, which keeps its exact digits; an absent value becomes
// null.
Valeur texteOuNull(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }

// Each parameter becomes a text member, and `formuler` builds the readable message from the same
// code and parameters.
Valeur messageEnValeur(const Message& m) {
  std::vector<Membre> p;
  for (const auto& [nom, valeur] : m.parametres) p.emplace_back(nom, Valeur(valeur));
  return Valeur::objet({{"code", Valeur(m.code)},
                        {"parametres", Valeur::objet(std::move(p))},
                        {"message", Valeur(formuler(m.code, m.parametres))}});
}

// The contract as the statements see it. `postes` follows the pricing tree's order of postes.
// `montant` is set only when the DQE total is available. `dqe` points into the `Chiffrage` it came
// from and is valid only while that pricing lives.
struct Marche {
  std::vector<PosteMarche> postes;
  std::optional<Decimal> montant;
  const TotauxDqe* dqe = nullptr;
};

Marche marcheDe(Chiffrage& c) {
  Marche m;
  m.dqe = &c.dqe();
  if (c.dqe().disponible) m.montant = c.dqe().totalHt;
  for (const LigneArbre& l : c.arbre()) {
    // Lots are skipped, so index `i` of `postes` is the i-th poste in tree order.
    // `calculerSituations` results and `vueSituations`' `precedents` rely on that shared order.
    if (l.lot) continue;
    const PosteChiffre& p = *l.poste;
    m.postes.push_back(
        {p.id, p.quantite.quantite, p.calcul.prix ? std::optional<Decimal>(p.calcul.prix->pu) : std::nullopt});
  }
  return m;
}

// Every situation with its figures and its per-poste results (the tool's answer).
Valeur calculSituations(ContexteEspace& x, const std::string& affaire) {
  // Recomputes every statement from the document and the contract. The result at index `i` is
  // paired with the document's statement at the same index, which supplies its `id`, `numero`,
  // `date` and `statut`. When the computation is not available, `avance` is null and `erreur`
  // carries the message.
  Espace& e = x.espace;
  Chiffrage& c = x.prix.chiffrage(e, affaire).chiffrage;
  Marche m = marcheDe(c);
  Valeur doc = documentSituations(e, affaire);
  CalculSituations calcul = calculerSituations(doc, m.postes, m.montant, m.dqe->tauxTva, m.dqe->decimales);
  std::vector<Valeur> liste;
  const auto& situations = doc["situations"].elements();
  for (std::size_t i = 0; i < calcul.situations.size(); ++i) {
    const Valeur& s = situations[i];
    liste.push_back(resultatEnValeur(calcul.situations[i], &m.postes)
                        .avec("id", s["id"])
                        .avec("numero", s["numero"])
                        .avec("date", s["date"])
                        .avec("statut", s["statut"]));
  }
  return Valeur::objet({{"marche", texteOuNull(m.montant)},
                        {"devise", Valeur(m.dqe->devise)},
                        {"decimales", Valeur::entier(m.dqe->decimales)},
                        {"tauxTva", Valeur(m.dqe->tauxTva)},
                        {"avance", calcul.disponible ? Valeur(calcul.avance.toString()) : Valeur()},
                        {"erreur", calcul.disponible ? Valeur() : messageEnValeur(calcul.erreur)},
                        {"situations", Valeur::tableau(std::move(liste))}});
}

Valeur verificationEnValeur(const Valeur& formule) {
  // A formula that is neither filled in nor an object gets no check: null is returned. Otherwise
  // the errors list and the sum are returned, with the sum null when `validerFormule` gives none.
  if (!formuleRenseignee(formule) && !formule.estObjet()) return Valeur();
  VerificationFormule v = validerFormule(formule);
  std::vector<Valeur> erreurs(v.erreurs.begin(), v.erreurs.end());
  return Valeur::objet({{"erreurs", Valeur::tableau(std::move(erreurs))}, {"somme", texteOuNull(v.somme)}});
}

// The rows of the statements' table (lots and postes with their contract
// quantity and price): they follow the pricing only, so the page keeps them
// while entries are typed.
Valeur lignesSituations(ContexteEspace& x, const std::string& affaire) {
  // The rows are built by the lambda passed to `CachePrix::vue` under the name `situations.lignes`
  // for this affaire's pricing entry. They are read from the pricing tree only, never from the
  // statements document.
  CachePrix::Entree& entree = x.prix.chiffrage(x.espace, affaire);
  return CachePrix::vue(entree, "situations.lignes", [&] {
    const Chiffrage& c = entree.chiffrage;
    std::vector<Valeur> lignes;
    for (const LigneArbre& l : c.arbre()) {
      // Lot rows carry only code and designation from their node. Poste rows add location, unit,
      // quantity and unit price, with the quantity null when absent and the price null when the
      // poste is unpriced.
      if (l.lot) {
        lignes.push_back(Valeur::objet({{"type", Valeur("lot")},
                                        {"id", Valeur(l.id)},
                                        {"profondeur", Valeur::entier(l.profondeur)},
                                        {"code", Valeur(texteDe(*l.noeud, "code"))},
                                        {"designation", Valeur(texteDe(*l.noeud, "designation"))}}));
        continue;
      }
      const PosteChiffre& p = *l.poste;
      lignes.push_back(Valeur::objet({{"type", Valeur("poste")},
                                      {"id", Valeur(p.id)},
                                      {"profondeur", Valeur::entier(l.profondeur)},
                                      {"code", Valeur(texteDe(p.noeud, "code"))},
                                      {"designation", Valeur(texteDe(p.noeud, "designation"))},
                                      {"localisation", Valeur(texteDe(p.noeud, "localisation"))},
                                      {"unite", Valeur(texteDe(p.noeud, "unite"))},
                                      {"quantite", texteOuNull(p.quantite.quantite)},
                                      {"pu", p.calcul.prix ? Valeur(p.calcul.prix->pu.toString()) : Valeur()}}));
    }
    return Valeur::tableau(std::move(lignes));
  });
}

// What the situations screen shows: the settings, the formula and its check,
// the tabs, the table's rows and, for the selected situation (the last by
// default), its figures and per-poste results.
Valeur vueSituations(ContexteEspace& x, const std::string& affaire, std::optional<std::string> choisie) {
  Espace& e = x.espace;
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  // An affaire id that is not in the registry is reported with the same `argument.manquant` code
  // as a missing argument.
  if (!fiche) throw ArgumentInvalide("argument.manquant", {{"nom", "affaire"}});
  Valeur doc = documentSituations(e, affaire);
  Chiffrage& c = x.prix.chiffrage(e, affaire).chiffrage;
  Marche m = marcheDe(c);
  CalculSituations calcul = calculerSituations(doc, m.postes, m.montant, m.dqe->tauxTva, m.dqe->decimales);
  const auto& situations = doc["situations"].elements();
  // The last statement is selected by default. A `choisie` id that matches nothing keeps that
  // default. For example, with three statements and no choice the index is 2, and choosing the
  // second's id gives 1. With no statements the index is 0 but is never used, because each read of
  // it is guarded by `situations.empty()`.
  std::size_t index = situations.empty() ? 0 : situations.size() - 1;
  for (std::size_t i = 0; choisie && i < situations.size(); ++i)
    if (texteDe(situations[i], "id") == *choisie) index = i;

  std::vector<Valeur> onglets;
  for (std::size_t i = 0; i < situations.size(); ++i) {
    const Valeur& s = situations[i];
    std::string_view statut = texteDe(s, "statut");
    // Only the last statement may be sent back (`soumise`) or deleted (`brouillon`). This matches
    // `supprimerDerniere`, which removes only the last one.
    bool derniere = i + 1 == situations.size();
    CoefficientRevision k = coefficientDeRevision(doc, s);
    onglets.push_back(Valeur::objet({{"id", s["id"]},
                                     {"numero", s["numero"]},
                                     {"date", s["date"]},
                                     {"statut", s["statut"]},
                                     {"coefficientRevision", s["coefficientRevision"]},
                                     {"indices", s["indices"].estObjet() ? s["indices"] : Valeur::objet()},
                                     {"etatRevision", Valeur(k.etat)},
                                     {"coefficient", Valeur(k.coefficient)},
                                     {"peutRepasser", Valeur(derniere && statut == "soumise")},
                                     {"peutSupprimer", Valeur(derniere && statut == "brouillon")}}));
  }
  // A new statement can be created only when the contract amount is known and the last statement
  // is not still a draft. At most one draft therefore exists at a time.
  const bool derniereBrouillon = !situations.empty() && texteDe(situations.back(), "statut") == "brouillon";
  Valeur resultat;
  Valeur precedents = Valeur::objet();
  // When the computation is unavailable or there are no statements, `resultat` stays null and
  // `precedents` stays an empty object.
  if (calcul.disponible && !situations.empty()) {
    resultat = resultatEnValeur(calcul.situations[index], &m.postes);
    // The table's "Précédent": the cumulative quantities the selected situation starts from.
    std::vector<Membre> p;
    // The first statement starts from nothing, so its `precedents` object is empty. Later ones
    // take the previous statement's cumulative quantity per poste, matched by index with
    // `m.postes`.
    if (index > 0) {
      const auto& avant = calcul.situations[index - 1].postes;
      for (std::size_t i = 0; i < m.postes.size(); ++i)
        p.emplace_back(m.postes[i].id, Valeur(avant[i].cumul.toString()));
    }
    precedents = Valeur::objet(std::move(p));
  }
  return Valeur::objet(
      {{"ouverte", Valeur(executionOuverte(e, affaire))},
       {"modifiable", Valeur(!e.lectureSeule())},
       {"marche", texteOuNull(m.montant)},
       {"devise", Valeur(m.dqe->devise)},
       {"decimales", Valeur::entier(m.dqe->decimales)},
       {"tauxTva", Valeur(m.dqe->tauxTva)},
       {"reglages", doc["reglages"]},
       {"formule", doc["formule"]},
       {"verification", verificationEnValeur(doc["formule"])},
       {"verrouillee", Valeur(reglagesVerrouilles(doc))},
       {"peutCreer", Valeur(m.montant.has_value() && !derniereBrouillon)},
       {"situations", Valeur::tableau(std::move(onglets))},
       {"choisie", situations.empty() ? Valeur() : situations[index]["id"]},
       // The entries of the selected situation only: those of the others are not shown.
       {"saisies",
        situations.empty() || !situations[index]["cumuls"].estObjet() ? Valeur::objet() : situations[index]["cumuls"]},
       {"precedents", precedents},
       {"resultat", resultat},
       {"avance", calcul.disponible ? Valeur(calcul.avance.toString()) : Valeur()},
       {"erreur", calcul.disponible ? Valeur() : messageEnValeur(calcul.erreur)}});
}

void modifierSituations(Espace& e, const std::string& affaire, const std::function<Valeur(const Valeur&)>& t) {
  // Checks that the affaire is in the registry before the transform reaches `appliquerSituations`.
  // Every statements operation below goes through here.
  if (!affaireDe(e.registre(), affaire)) throw ArgumentInvalide("argument.manquant", {{"nom", "affaire"}});
  e.appliquerSituations(affaire, t);
}

// --- Budget ----------------------------------------------------------------

Valeur montantArrondi(const Decimal& d, int decimales) { return Valeur(arrondirDecimales(d, decimales).toString()); }

// Builds the budget screen. Budget lines come from the pricing and real costs from the `couts`
// store, where a missing or non-array entry counts as no costs. Lines are grouped by lot with
// totals. The screen opens only when execution is open and the prices are frozen, which here means
// the pricing entries hold a `gel` object.
Valeur vueBudget(ContexteEspace& x, const std::string& affaire) {
  Espace& e = x.espace;
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  if (!fiche) throw ArgumentInvalide("argument.manquant", {{"nom", "affaire"}});
  Chiffrage& c = x.prix.chiffrage(e, affaire).chiffrage;
  const TotauxDqe& t = c.dqe();
  const int d = t.decimales;
  const bool fige = c.entrees().prix["gel"].estObjet();
  const Valeur* stockes = e.magasin("couts").etat()["couts"].trouver(affaire);
  Valeur couts = stockes && stockes->estTableau() ? *stockes : Valeur::tableau();
  BudgetParLot budget = budgetParLot(c);
  std::vector<LigneBudget> lignes = lignesBudget(budget, couts);
  Indicateurs ind = indicateurs(lignes, t.disponible ? std::optional<Decimal>(t.totalHt) : std::nullopt);

  // Root lots in tree order, then anything else costs name, then "Hors lot".
  std::vector<Valeur> lots;
  std::vector<std::string> ordre;
  for (const LigneArbre& l : c.arbre()) {
    // Every root lot is listed in `lots` even if it has no budget line. The grouping loop below,
    // however, skips lots whose line list is empty.
    if (!l.lot || l.profondeur != 0) continue;
    ordre.push_back(l.id);
    lots.push_back(Valeur::objet({{"id", Valeur(l.id)},
                                  {"code", Valeur(texteDe(*l.noeud, "code"))},
                                  {"designation", Valeur(texteDe(*l.noeud, "designation"))}}));
  }
  for (const LigneBudget& l : lignes)
    if (l.lot != "racine" && std::find(ordre.begin(), ordre.end(), l.lot) == ordre.end()) ordre.push_back(l.lot);
  ordre.emplace_back("racine");

  // `ecart` is real minus budget, and `depasse` holds only when the real cost is strictly above
  // the budget. Example: budget 200 and real 250 give ecart 50, consommation 125, barre 100 and
  // depasse true.
  auto enValeur = [&](const Decimal& b, const Decimal& r) {
    std::vector<Membre> m{{"budget", montantArrondi(b, d)},
                          {"reel", montantArrondi(r, d)},
                          {"ecart", montantArrondi(r - b, d)},
                          {"depasse", Valeur(r > b)}};
    // A zero budget has no consumption rate. Both `consommation` and `barre` are null instead of
    // dividing by zero.
    if (b.isZero()) {
      m.emplace_back("consommation", Valeur());
      m.emplace_back("barre", Valeur());
    } else {
      // The percentage is computed from the unrounded amounts and rounded to whole units. Only the
      // displayed amounts go through `montantArrondi`.
      Decimal pourcent = arrondirDecimales(r * Decimal(100) / b, 0);
      m.emplace_back("consommation", Valeur(pourcent.toString()));
      // The bar stops at 100 %; its colour says the rest.
      m.emplace_back("barre", Valeur(std::min(pourcent, Decimal(100)).toString()));
    }
    return m;
  };
  std::vector<Valeur> groupes;
  for (const std::string& lot : ordre) {
    std::vector<Valeur> ls;
    Decimal b, r;
    for (const LigneBudget& l : lignes) {
      if (l.lot != lot) continue;
      // Group totals add the unrounded line amounts, so a group's rounded total can differ from
      // the sum of its rounded lines.
      b += l.budget;
      r += l.reel;
      auto m = enValeur(l.budget, l.reel);
      // The category's enum value indexes `kCategoriesBudget` to get the name sent to the page.
      m.emplace_back("categorie", Valeur(kCategoriesBudget[static_cast<std::size_t>(l.categorie)]));
      ls.push_back(Valeur::objet(std::move(m)));
    }
    if (ls.empty()) continue;
    auto m = enValeur(b, r);
    m.emplace_back("lot", Valeur(lot));
    m.emplace_back("lignes", Valeur::tableau(std::move(ls)));
    groupes.push_back(Valeur::objet(std::move(m)));
  }
  // Optional amounts become null when absent. For example, `marche` and the margins are null when
  // the DQE total is not available.
  auto opt = [&](const std::optional<Decimal>& v) { return v ? montantArrondi(*v, d) : Valeur(); };
  return Valeur::objet({{"ouvert", Valeur(executionOuverte(e, affaire) && fige)},
                        {"modifiable", Valeur(!e.lectureSeule())},
                        {"devise", Valeur(t.devise)},
                        {"decimales", Valeur::entier(d)},
                        {"lots", Valeur::tableau(std::move(lots))},
                        {"groupes", Valeur::tableau(std::move(groupes))},
                        {"indicateurs", Valeur::objet({{"marche", opt(ind.marche)},
                                                       {"budget", montantArrondi(ind.budget, d)},
                                                       {"reel", montantArrondi(ind.reel, d)},
                                                       {"projete", montantArrondi(ind.projete, d)},
                                                       {"margePrevue", opt(ind.margePrevue)},
                                                       {"margeProjetee", opt(ind.margeProjetee)},
                                                       // The projected margin falls below the planned one.
                                                       {"margeEnRetrait", Valeur(ind.projete > ind.budget)}})}});
}

// The real costs newest first: by date, then the latest entered.
Valeur listeCouts(Espace& e, const std::string& affaire) {
  // Stored costs are kept in entry order. Reversing them before the stable sort by date means
  // that, of two costs on the same date, the one entered later comes first. Dates are compared as
  // text.
  const Valeur* stockes = e.magasin("couts").etat()["couts"].trouver(affaire);
  if (!stockes || !stockes->estTableau()) return Valeur::tableau();
  std::vector<Valeur> liste(stockes->elements().rbegin(), stockes->elements().rend());
  std::stable_sort(liste.begin(), liste.end(),
                   [](const Valeur& a, const Valeur& b) { return texteDe(a, "date") > texteDe(b, "date"); });
  return Valeur::tableau(std::move(liste));
}

bool estLotRacine(Espace& e, const std::string& affaire, std::string_view lot) {
  // `racine` is always accepted. Any other lot must be listed in the take-off's `enfants.racine`
  // array, and a take-off without that array accepts none.
  if (lot == "racine") return true;
  const Valeur& racines = e.document("metre", affaire)["enfants"]["racine"];
  if (!racines.estTableau()) return false;
  for (const Valeur& id : racines.elements())
    if (id.estTexte() && id.texte() == lot) return true;
  return false;
}

}  // namespace

void enregistrerExecution(RegistreOperations& r) {
  r.ajouter("situations.vue", [](ContexteEspace& x, const Valeur& a, Joint) {
    return vueSituations(x, texte(a, "affaire"), texteOuRien(a, "situation"));
  });
  r.ajouter("situations.lignes",
            [](ContexteEspace& x, const Valeur& a, Joint) { return lignesSituations(x, texte(a, "affaire")); });
  r.ajouter("situations.calcul",
            [](ContexteEspace& x, const Valeur& a, Joint) { return calculSituations(x, texte(a, "affaire")); });
  ajouterModifiante(r, "situations.nouvelle", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    std::string affaire = texte(a, "affaire");
    Espace& e = x.espace;
    // When execution is not open or the DQE total is unavailable, the call returns null without an
    // error and without touching the document.
    if (!executionOuverte(e, affaire)) return Valeur();
    if (!x.prix.chiffrage(e, affaire).chiffrage.dqe().disponible) return Valeur();
    std::string id = e.ports().nouvelId();
    // Without a `date` argument, the first ten characters of `maintenant()` are used.
    std::string date = texteOuRien(a, "date").value_or(e.ports().maintenant().substr(0, 10));
    bool creee = false;
    modifierSituations(e, affaire, [&](const Valeur& d) {
      Valeur n = nouvelleSituation(d, id, date);
      // Whether a statement was created is judged by comparing the new document with the old. If
      // `nouvelleSituation` leaves it unchanged, null is returned instead of the id generated
      // beforehand.
      creee = !n.memeValeur(d);
      return n;
    });
    return creee ? Valeur(id) : Valeur();
  });
  ajouterModifiante(r, "situations.modifier", [](ContexteEspace& x, const Valeur& a, Joint) {
    std::string id = texte(a, "situation");
    Valeur champs = champ(a, "champs");
    modifierSituations(x.espace, texte(a, "affaire"),
                       [&](const Valeur& d) { return modifierSituation(d, id, champs); });
    return Valeur();
  });
  ajouterModifiante(r, "situations.saisir", [](ContexteEspace& x, const Valeur& a, Joint) {
    // All four arguments are read as text. What `mode` and `valeur` mean is left to `saisirCumul`.
    std::string id = texte(a, "situation"), poste = texte(a, "poste"), mode = texte(a, "mode"),
                valeur = texte(a, "valeur");
    modifierSituations(x.espace, texte(a, "affaire"),
                       [&](const Valeur& d) { return saisirCumul(d, id, poste, mode, valeur); });
    return Valeur();
  });
  ajouterModifiante(r, "situations.statut", [](ContexteEspace& x, const Valeur& a, Joint) {
    std::string id = texte(a, "situation"), statut = texte(a, "statut");
    bool change = false;
    modifierSituations(x.espace, texte(a, "affaire"), [&](const Valeur& d) {
      Valeur n = changerStatutSituation(d, id, statut);
      // The returned flag tells whether `changerStatutSituation` changed the document, so a
      // refused or repeated status change gives false.
      change = !n.memeValeur(d);
      return n;
    });
    return Valeur(change);
  });
  ajouterModifiante(r, "situations.supprimer", [](ContexteEspace& x, const Valeur& a, Joint) {
    bool change = false;
    modifierSituations(x.espace, texte(a, "affaire"), [&](const Valeur& d) {
      // Only the last statement can be removed. False means `supprimerDerniere` left the document
      // as it was.
      Valeur n = supprimerDerniere(d);
      change = !n.memeValeur(d);
      return n;
    });
    return Valeur(change);
  });
  ajouterModifiante(r, "situations.reglage", [](ContexteEspace& x, const Valeur& a, Joint) {
    std::string nom = texte(a, "champ"), valeur = texte(a, "valeur");
    modifierSituations(x.espace, texte(a, "affaire"), [&](const Valeur& d) { return modifierReglage(d, nom, valeur); });
    return Valeur();
  });
  ajouterModifiante(r, "situations.formule", [](ContexteEspace& x, const Valeur& a, Joint) {
    Valeur formule = champ(a, "formule");
    modifierSituations(x.espace, texte(a, "affaire"), [&](const Valeur& d) { return fixerFormule(d, formule); });
    return Valeur();
  });

  r.ajouter("budget.vue", [](ContexteEspace& x, const Valeur& a, Joint) { return vueBudget(x, texte(a, "affaire")); });
  r.ajouter("couts.liste",
            [](ContexteEspace& x, const Valeur& a, Joint) { return listeCouts(x.espace, texte(a, "affaire")); });
  ajouterModifiante(r, "couts.ajouter", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    Espace& e = x.espace;
    std::string affaire = texte(a, "affaire");
    if (!affaireDe(e.registre(), affaire)) throw ArgumentInvalide("argument.manquant", {{"nom", "affaire"}});
    Valeur cout = champ(a, "cout");
    std::string lot(texteDe(cout, "lotId"));
    // A cost without `lotId` goes to `racine`. The lot is checked before an id is generated, so an
    // unknown lot stores nothing.
    if (!estLotRacine(e, affaire, lot.empty() ? "racine" : lot)) throw DonneeInvalide("couts.lotInconnu", {});
    std::string id = e.ports().nouvelId();
    // The generated id is added to the record, and the same id is returned, so the caller can
    // delete this cost later.
    Valeur record = cout.avec("id", Valeur(id));
    e.appliquerCouts(affaire, [&](const Valeur& l) { return ajouterCout(l, record); });
    return Valeur(id);
  });
  ajouterModifiante(r, "couts.supprimer", [](ContexteEspace& x, const Valeur& a, Joint) {
    std::string affaire = texte(a, "affaire"), id = texte(a, "id");
    const Valeur* l = x.espace.magasin("couts").etat()["couts"].trouver(affaire);
    // Removal is first tried on the stored list. With no list or an unknown id the call answers
    // false and `appliquerCouts` is never reached, so no write happens.
    if (!l || supprimerCout(*l, id).memeValeur(*l)) return Valeur(false);
    x.espace.appliquerCouts(affaire, [&](const Valeur& liste) { return supprimerCout(liste, id); });
    return Valeur(true);
  });
}

}  // namespace ovrelia

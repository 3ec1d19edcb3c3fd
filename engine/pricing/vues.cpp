/*
 * Builds the Valeur views the pricing grid and the diagnostics panel display from a Chiffrage.
 * vuePrix walks the tree once to emit a row per lot and per poste, collecting quantities and
 * calculations for the totals, then walks it again to count the resources used that have no price.
 * Poste rows are cached on each PosteChiffre and rebuilt only when the poste's version or its
 * inherited profit changes. vueDiagnostics runs the diagnostics and the preparation state first,
 * then groups both into alerts per section.
 */
#include "pricing/vues.hpp"

#include "core/calc_error.hpp"
#include "core/nombres.hpp"
#include "pricing/commun.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "takeoff/unites.hpp"

#include <set>

namespace ovrelia {
namespace {

Valeur decimalOuNull(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }

Valeur prixEnValeur(const ResultatPrix& p) {
  return Valeur::objet({{"k", Valeur(p.k.toString())},
                        {"numerateur", Valeur(p.numerateur.toString())},
                        {"denominateur", Valeur(p.denominateur.toString())},
                        {"puExact", Valeur(p.puExact.toString())},
                        {"pu", Valeur(p.pu.toString())},
                        {"marge", Valeur(p.marge.toString())}});
}

// A blank text, after trimming, becomes null; otherwise the text is kept as given, untrimmed.
Valeur texteOuNull(std::string_view t) { return trimmed(t).empty() ? Valeur() : Valeur(t); }

// The profit a row would follow without its own value, with its origin (and the lot's code for "lot").
// The name of the library the affaire's resource prices come from, or null.
Valeur bibliothequeDuPrix(const Valeur& ressources, std::string_view affaire) {
  // Null when the affaire resolves to no library or the id no longer names one.
  auto b = bibliothequeDuProjet(ressources, affaire);
  const Valeur* bib = b ? ressources["bibliotheques"].trouver(*b) : nullptr;
  return bib ? Valeur(texteDe(*bib, "nom")) : Valeur();
}

// Reports the profit percentage inherited from K with its origin; the lot's code is added only
// when K names a source lot.
Valeur beneficeHerite(const KEffectif& k, const Valeur& metre) {
  Valeur v =
      Valeur::objet({{"valeur", Valeur(k.pourcents.valeurs[kBenefice])}, {"origine", Valeur(k.origineBenefice)}});
  if (!k.lotSource.empty()) v = v.avec("lot", Valeur(texteDe(metre["noeuds"][k.lotSource], "code")));
  return v;
}

// The exact fraction of a K, or null when its fields cannot make one.
Valeur termesEnValeur(const KEffectif& k) {
  // CalcError from the K fields is turned into null so one poste's bad coefficients do not stop
  // the whole view.
  try {
    TermesK t = termesK(fractionsK(k.pourcents));
    return Valeur::objet({{"k", Valeur(t.k.toString())},
                          {"numerateur", Valeur(t.numerateur.toString())},
                          {"denominateur", Valeur(t.denominateur.toString())}});
  } catch (const CalcError&) {
    return Valeur();
  }
}

// The linked ouvrage as the grid shows it, and whether its unit differs from the poste's.
Valeur ouvrageDuPoste(const Valeur& tarification, const Valeur& ouvrages, std::string_view unitePoste) {
  const Valeur& id = tarification["ouvrageId"];
  if (!id.estTexte() || !ouvrages.contient(id.texte())) return Valeur();
  const Valeur& o = ouvrages[id.texte()];
  std::string uo = normaliserUnite(texteDe(o, "unite")).code;
  std::string up = normaliserUnite(unitePoste).code;
  // uniteDifferente uses the penalty rule of similarity: true only when both units normalise to
  // known, different codes.
  return Valeur::objet({{"code", Valeur(texteDe(o, "code"))},
                        {"designation", Valeur(texteDe(o, "designation"))},
                        {"unite", Valeur(texteDe(o, "unite"))},
                        {"uniteDifferente", Valeur(!uo.empty() && !up.empty() && uo != up)}});
}

// One poste's row of the pricing view.
Valeur lignePoste(const LigneArbre& l, const PosteChiffre& p, const KEffectif& herite, const EntreesChiffrage& e,
                  const Valeur& ouvrages) {
  std::string_view source = texteDe(p.tarification, "source");
  return Valeur::objet(
      {{"type", Valeur("poste")},
       {"id", Valeur(l.id)},
       {"profondeur", Valeur::entier(l.profondeur)},
       {"code", Valeur(texteDe(p.noeud, "code"))},
       {"designation", Valeur(texteDe(p.noeud, "designation"))},
       {"unite", Valeur(texteDe(p.noeud, "unite"))},
       {"quantite", decimalOuNull(p.quantite.quantite)},
       {"origineQuantite", p.quantite.origine.empty() ? Valeur() : Valeur(p.quantite.origine)},
       {"source", Valeur(source.empty() ? std::string_view("ouvrage") : source)},
       {"ouvrageId", p.tarification["ouvrageId"]},
       {"etatLien", Valeur(etatLien(p.tarification, ouvrages))},
       {"nouvelleVersion", Valeur(nouvelleVersion(p.tarification, ouvrages))},
       {"calcul", calculPosteEnValeur(p.calcul)},
       {"lotSourceCode",
        p.calcul.k->lotSource.empty() ? Valeur() : Valeur(texteDe(e.metre["noeuds"][p.calcul.k->lotSource], "code"))},
       {"termes", termesEnValeur(*p.calcul.k)},
       {"debourseSaisi", Valeur(texteNombre(p.tarification["debourse"]))},
       {"benefice", texteOuNull(texteNombre(p.tarification["benefice"]))},
       {"beneficeHerite", beneficeHerite(herite, e.metre)},
       {"ouvrage", ouvrageDuPoste(p.tarification, ouvrages, texteDe(p.noeud, "unite"))},
       {"origine", p.tarification["origine"].estObjet() ? p.tarification["origine"] : Valeur()},
       {"chiffre", Valeur(p.calcul.prix != nullptr && p.calcul.lignesEnErreur == 0)}});
}

}  // namespace

Valeur calculPosteEnValeur(const CalculPoste& c) {
  return Valeur::objet({{"debourse", decimalOuNull(c.debourse)},
                        {"lignesEnErreur", Valeur::entier(c.lignesEnErreur)},
                        {"k", c.k->enValeur()},
                        {"prix", c.prix ? prixEnValeur(*c.prix) : Valeur()},
                        {"kImpossible", Valeur(c.kImpossible)},
                        {"beneficeNegatif", Valeur(c.beneficeNegatif)}});
}

Valeur vuePrix(Chiffrage& c) {
  const EntreesChiffrage& e = c.entrees();
  const Valeur& ouvrages = e.ressources["ouvrages"];
  // The affaire-level K that lots and postes inherit from when no parent sets their own.
  const PourcentsK projet = kProjet(e.parametres["k"], e.prix);
  const TrouverNoeud trouver = [&](std::string_view id) { return noeudDe(e.metre, id); };
  std::vector<Valeur> lignes;
  std::vector<QuantiteEtCalcul> pourTotaux;
  for (const LigneArbre& l : c.arbre()) {
    if (l.lot) {
      // The lot's own profit text, null when it has none.
      std::string_view benefice = texteNombre(e.prix["beneficeLots"][l.id]);
      lignes.push_back(
          Valeur::objet({{"type", Valeur("lot")},
                         {"id", Valeur(l.id)},
                         {"profondeur", Valeur::entier(l.profondeur)},
                         {"code", Valeur(texteDe(*l.noeud, "code"))},
                         {"designation", Valeur(texteDe(*l.noeud, "designation"))},
                         {"beneficeLot", benefice.empty() ? Valeur() : Valeur(benefice)},
                         {"beneficeHerite",
                          beneficeHerite(kDuParent(e.prix, texteDe(*l.noeud, "parent"), projet, trouver), e.metre)}}));
      continue;
    }
    const PosteChiffre& p = *l.poste;
    // Every poste enters the totals, priced or not; totauxPrix sees the quantity and calculation
    // of each.
    pourTotaux.push_back({p.quantite.quantite, &p.calcul});
    const KEffectif herite = kDuParent(e.prix, texteDe(p.noeud, "parent"), projet, trouver);
    // The inherited profit is not part of the poste's version, so it goes into the cache key: a
    // change in a parent lot rebuilds the row even when the poste itself did not change.
    std::string cle = std::to_string(l.profondeur) + '|' + herite.pourcents.valeurs[kBenefice] + '|' +
                      herite.origineBenefice + '|' + herite.lotSource;
    // A row is rebuilt when none is cached, the poste changed since it was built, or its depth or
    // inherited profit changed.
    if (p.ligneVue.estNull() || p.versionLigneVue != p.version || p.cleLigneVue != cle) {
      p.ligneVue = lignePoste(l, p, herite, e, ouvrages);
      p.versionLigneVue = p.version;
      p.cleLigneVue = std::move(cle);
    }
    lignes.push_back(p.ligneVue);
  }
  // Resources the affaire's compositions use that have neither an own price nor one in its library.
  std::set<std::string, std::less<>> utilisees;
  for (const LigneArbre& l : c.arbre()) {
    if (l.lot) continue;
    std::string_view source = texteDe(l.poste->tarification, "source");
    // Postes with a source other than the ouvrage do not price from resources and are left out.
    if (!source.empty() && source != "ouvrage") continue;
    // Kept alive for the loop: a range over a member of a temporary would outlive it.
    const Valeur composition = compositionEffective(l.poste->tarification, ouvrages);
    for (const Valeur& ligne : composition.elements()) {
      // The set keeps each resource id once, however many postes use it.
      if (ligne["ressourceId"].estTexte()) utilisees.emplace(ligne["ressourceId"].texte());
    }
  }
  int sansPrix = 0;
  for (const std::string& id : utilisees) {
    // Counts each used resource for which the affaire's price lookup returns nothing.
    if (!c.prixProjet().texte(id)) ++sansPrix;
  }
  TotauxPrix t = totauxPrix(pourTotaux);
  Valeur marge;
  // Margin on selling price in percent: a dry cost of 80 for a sale of 100 gives (1 - 0.8) × 100 =
  // 20; a zero sale leaves the margin null.
  if (!t.vente.isZero()) marge = Valeur(((Decimal(1) - t.debourse / t.vente) * Decimal(100)).toString());
  return Valeur::objet({{"lignes", Valeur::tableau(std::move(lignes))},
                        {"totaux", Valeur::objet({{"postes", Valeur::entier(t.postes)},
                                                  {"chiffres", Valeur::entier(t.chiffres)},
                                                  {"debourse", Valeur(t.debourse.toString())},
                                                  {"vente", Valeur(t.vente.toString())},
                                                  {"marge", marge}})},
                        {"kProjet", kProjet(e.parametres["k"], e.prix).enValeur()},
                        {"gele", Valeur(e.prix["gel"].estObjet())},
                        {"modifiable", Valeur(!e.fiche.estObjet() || texteDe(e.fiche, "statut") == "brouillon")},
                        {"bibliotheque", bibliothequeDuPrix(e.ressources, e.affaire)},
                        {"ressourcesSansPrix", Valeur::entier(sansPrix)},
                        {"tva", Valeur(c.dqe().tauxTva)},
                        {"devise", Valeur(c.dqe().devise)}});
}

Valeur diagnosticEnValeur(const Diagnostic& d) {
  return Valeur::objet({{"code", Valeur(d.code)},
                        {"posteId", Valeur(d.posteId)},
                        {"valeur", d.valeur ? Valeur(*d.valeur) : Valeur()},
                        {"section", Valeur(sectionDiagnostic(d.code))},
                        {"parametres", d.valeur ? Valeur::objet({{"valeur", Valeur(*d.valeur)}}) : Valeur::objet()},
                        {"message", Valeur(messageDiagnostic(d))}});
}

Valeur vueDiagnostics(Chiffrage& c, std::string_view maintenant) {
  // The diagnostics and the preparation state are computed first because the per-section alerts
  // combine the two.
  Diagnostics d = diagnostiquer(c);
  Preparation p = etatPreparation(c, maintenant);
  AlertesSections a = alertesParSection(d, p);
  std::vector<Valeur> liste;
  for (const Diagnostic& x : d.liste) liste.push_back(diagnosticEnValeur(x));
  std::vector<Membre> parPoste;
  // Each poste's diagnostics become one array member keyed by the poste's id.
  for (const auto& [id, diags] : d.parPoste) {
    std::vector<Valeur> v;
    for (const Diagnostic& x : diags) v.push_back(diagnosticEnValeur(x));
    parPoste.emplace_back(id, Valeur::tableau(std::move(v)));
  }
  return Valeur::objet(
      {{"liste", Valeur::tableau(std::move(liste))},
       {"parPoste", Valeur::objet(std::move(parPoste))},
       {"preparation", Valeur::objet({{"postes", Valeur::entier(p.postes)},
                                      {"mesures", Valeur::entier(p.mesures)},
                                      {"chiffres", Valeur::entier(p.chiffres)},
                                      {"kImpossibles", Valeur::entier(p.kImpossibles)},
                                      {"installationVide", Valeur(p.installationVide)},
                                      {"prixAnciens", Valeur::entier(p.prixAnciens)},
                                      {"etapes", Valeur::objet({{"metre", Valeur(p.metre)},
                                                                {"chiffrage", Valeur(p.chiffrage)},
                                                                {"coefficients", Valeur(p.coefficients)},
                                                                {"offre", Valeur(p.offre)}})}})},
       {"alertes", Valeur::objet({{"metre", Valeur::entier(a.metre)}, {"prix", Valeur::entier(a.prix)}})}});
}

}  // namespace ovrelia

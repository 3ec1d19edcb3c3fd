/*
 * Estimator checks over a Chiffrage. diagnostiquer walks the tree's postes and gathers coded
 * warnings per poste. etatPreparation counts measured, priced and coefficient-ready postes and
 * turns those counts into readiness flags. alertesParSection folds both results into one count per
 * section. A poste that follows a library ouvrage reuses the shared CalculDebourse evaluation;
 * other postes are costed locally. The stale-price count compares the library update stamps of the
 * resources in use with the given current time.
 */
#include "pricing/diagnostics.hpp"

#include "core/messages.hpp"
#include "core/nombres.hpp"
#include "pricing/commun.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <set>

namespace ovrelia {
namespace {

// 180 x 86 400 000 ms.
constexpr long long kPrixAncienMs = 15'552'000'000LL;  // 180 days

// The value is rounded to one decimal before becoming the text shown in the message.
std::string unDecimale(const Decimal& v) { return arrondirDecimales(v, 1).toString(); }

bool dimensionInutile(const PosteChiffre& p, const Valeur& metre) {
  const std::vector<Dimension>& utiles = dimensionsDeUnite(texteDe(p.noeud, "unite"));
  // Lines with a formula are skipped. On the other lines, the first non-blank length, width or
  // height that is not among the unit's dimensions flags the poste.
  for (const Valeur* ligne : lignesDuPoste(metre, p.id)) {
    const Valeur& l = *ligne;
    if (!trimmed(texteDe(l, "formule")).empty()) continue;
    for (Dimension d : {Dimension::Longueur, Dimension::Largeur, Dimension::Hauteur}) {
      if (trimmed(texteNombre(l[nomDimension(d)])).empty()) continue;
      if (std::find(utiles.begin(), utiles.end(), d) == utiles.end()) return true;
    }
  }
  return false;
}

bool chiffreParComposition(const Valeur& tarif) {
  std::string_view source = texteDe(tarif, "source");
  // An empty source counts as priced by composition, the same as 'ouvrage'.
  return source.empty() || source == "ouvrage";
}

}  // namespace

std::string sectionDiagnostic(std::string_view code) {
  // Only the three measurement codes go to 'metre'; every other code, unknown ones included, falls
  // to 'prix'.
  return code == "quantite_nulle" || code == "quantite_negative" || code == "dimension_inutile" ? "metre" : "prix";
}

// A diagnostic with no value substitutes an empty text.
std::string messageDiagnostic(const Diagnostic& d) { return formuler(d.code, {{"valeur", d.valeur.value_or("")}}); }

std::map<std::string, Decimal> partsParNature(const Valeur& lignes, const ResultatComposition& cout,
                                              const Valeur& ressources) {
  std::map<std::string, Decimal> parts;
  // A zero total returns early, before the division below.
  if (cout.total.isZero()) return parts;
  const auto& e = lignes.elements();
  // Lines and costs are paired by position, and the loop stops at the shorter list. Failed lines,
  // lines without a text resource and resources without a nature are left out, so the shares can
  // sum to less than 100.
  for (std::size_t i = 0; i < e.size() && i < cout.lignes.size(); ++i) {
    if (!cout.lignes[i].montant || !e[i]["ressourceId"].estTexte()) continue;
    std::string_view nature = texteDe(ressources["ressources"][e[i]["ressourceId"].texte()], "nature");
    if (nature.empty()) continue;
    parts[std::string(nature)] += *cout.lignes[i].montant;
  }
  // For example, 300 of labour in a total of 1 200 gives 25.
  for (auto& [nature, somme] : parts) somme = somme / cout.total * Decimal(100);
  return parts;
}

Diagnostics diagnostiquer(Chiffrage& c) {
  Diagnostics out;
  const EntreesChiffrage& e = c.entrees();
  const Valeur& seuils = e.parametres["diagnostics"];
  // An unset or unreadable threshold gives none and switches its check off.
  auto margeMin = lireDecimalOuRien(texteNombre(seuils["margeMin"]));
  auto partMax = lireDecimalOuRien(texteNombre(seuils["partMainOeuvreMax"]));
  // A 'gel' object in the affaire's prices switches off the labour-share check.
  const bool gele = e.prix["gel"].estObjet();
  const Valeur& ouvrages = e.ressources["ouvrages"];
  for (const LigneArbre& l : c.arbre()) {
    if (l.lot) continue;
    const PosteChiffre& p = *l.poste;
    std::vector<Diagnostic> trouves;
    auto signaler = [&](const char* code, std::optional<std::string> valeur = std::nullopt) {
      trouves.push_back({code, l.id, std::move(valeur)});
    };
    // An unknown quantity is reported the same way as a zero quantity.
    if (!p.quantite.quantite || p.quantite.quantite->isZero()) signaler("quantite_nulle");
    else if (p.quantite.quantite->isNegative()) signaler("quantite_negative");
    if (dimensionInutile(p, e.metre)) signaler("dimension_inutile");
    // A cost that is none and a cost of zero both report sans_prix.
    if (!p.calcul.debourse || p.calcul.debourse->isZero()) signaler("sans_prix");
    if (partMax && !gele && chiffreParComposition(p.tarification)) {
      Valeur lignes = compositionEffective(p.tarification, ouvrages);
      const Valeur& oid = p.tarification["ouvrageId"];
      ResultatComposition propre;
      const ResultatComposition* cout = nullptr;
      // The shared cached evaluation is used only for a poste that follows an existing library
      // ouvrage and has no composition array of its own. Otherwise the effective lines are costed
      // afresh.
      if (!p.tarification["composition"].estTableau() && oid.estTexte() && ouvrages.contient(oid.texte())) {
        cout = &c.debourse().ouvrage(oid.texte(), ouvrages[oid.texte()]);
      } else {
        propre = coutComposition(lignes, c.prixProjet());
        cout = &propre;
      }
      auto parts = partsParNature(lignes, *cout, e.ressources);
      auto mo = parts.find("main_oeuvre");
      // The test is strict: a share equal to the threshold passes.
      if (mo != parts.end() && mo->second > *partMax) signaler("main_oeuvre_elevee", unDecimale(mo->second));
    }
    bool invalide = false;
    // p.calcul.k is dereferenced unchecked, so it must be set for every poste that reaches this
    // line; an unreadable profit percent skips both margin checks.
    auto b = lireDecimal(p.calcul.k->pourcents.valeurs[kBenefice], invalide);
    if (!invalide) {
      // An empty profit is a profit of 0, as in the price itself.
      Decimal benefice = b.value_or(Decimal(0));
      // A negative profit skips the lower-bound check. marge_faible is strict, so a profit equal
      // to margeMin passes.
      if (benefice.isNegative()) signaler("marge_negative", unDecimale(benefice));
      else if (margeMin && benefice < *margeMin) signaler("marge_faible", unDecimale(benefice));
    }
    // Postes without warnings get no entry in parPoste, and the flat list keeps tree order.
    if (trouves.empty()) continue;
    out.liste.insert(out.liste.end(), trouves.begin(), trouves.end());
    out.parPoste.emplace(l.id, std::move(trouves));
  }
  return out;
}

std::vector<std::string> datesPrixUtilises(Chiffrage& c) {
  const EntreesChiffrage& e = c.entrees();
  const Valeur& ouvrages = e.ressources["ouvrages"];
  // A set, so each resource is looked at once however many postes use it, and the dates come out
  // in resource-id order.
  std::set<std::string> utilisees;
  for (const LigneArbre& l : c.arbre()) {
    if (l.lot) continue;
    const PosteChiffre& p = *l.poste;
    if (!chiffreParComposition(p.tarification)) continue;
    // Kept in a local: the loop must not run over the list of a destroyed temporary.
    const Valeur composition = compositionEffective(p.tarification, ouvrages);
    for (const Valeur& ligne : composition.elements()) {
      if (ligne["ressourceId"].estTexte()) utilisees.insert(std::string(ligne["ressourceId"].texte()));
    }
  }
  std::vector<std::string> dates;
  auto bibliotheque = bibliothequeDuProjet(e.ressources, e.affaire);
  const Valeur& propres = e.ressources["surcharges"][e.affaire];
  for (const std::string& r : utilisees) {
    // Resources with a non-blank project override are skipped, and nothing is collected when the
    // affaire has no library.
    if (!trimmed(texteNombre(propres[r])).empty() || !bibliotheque) continue;
    const Valeur* entree = e.ressources["bibliotheques"][*bibliotheque]["prix"].trouver(r);
    if (entree) dates.emplace_back(texteDe(*entree, "majLe"));
  }
  return dates;
}

int compterPrixAnciens(const std::vector<std::string>& dates, std::string_view maintenant) {
  // An unreadable current time gives 0, and unreadable stamps are skipped.
  auto now = millisecondesIso(maintenant);
  if (!now) return 0;
  int n = 0;
  for (const std::string& d : dates) {
    auto t = millisecondesIso(d);
    // Strictly older only: a stamp exactly 180 days old is not counted.
    if (t && *now - *t > kPrixAncienMs) ++n;
  }
  return n;
}

Preparation etatPreparation(Chiffrage& c, std::string_view maintenant) {
  Preparation r;
  const auto& arbre = c.arbre();
  for (std::size_t i = 0; i < arbre.size(); ++i) {
    const LigneArbre& l = arbre[i];
    if (l.lot) {
      // An installation lot is empty when no poste lies between it and its end index l.fin; nested
      // lots alone do not fill it.
      if ((*l.noeud)["installation"].booleen() && std::none_of(arbre.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                               arbre.begin() + static_cast<std::ptrdiff_t>(l.fin),
                                                               [](const LigneArbre& x) { return !x.lot; })) {
        r.installationVide = true;
      }
      continue;
    }
    const PosteChiffre& p = *l.poste;
    ++r.postes;
    // A negative quantity is a typing slip, not a measurement.
    if (p.quantite.quantite && !p.quantite.quantite->isNegative()) ++r.mesures;
    if (p.calcul.prix) ++r.chiffres;
    if (p.calcul.kImpossible) ++r.kImpossibles;
  }
  r.prixAnciens = compterPrixAnciens(datesPrixUtilises(c), maintenant);
  // Each flag needs at least one poste, so an empty tree is never ready. The offer also needs no
  // empty installation lot, while stale prices do not block it.
  r.metre = r.postes > 0 && r.mesures == r.postes;
  r.chiffrage = r.postes > 0 && r.chiffres == r.postes;
  r.coefficients = r.postes > 0 && r.kImpossibles == 0;
  r.offre = r.metre && r.chiffrage && r.coefficients && !r.installationVide;
  return r;
}

AlertesSections alertesParSection(const Diagnostics& d, const Preparation& p) {
  std::set<std::string> metre, prix;
  for (const Diagnostic& x : d.liste) (sectionDiagnostic(x.code) == "metre" ? metre : prix).insert(x.posteId);
  // Each section counts distinct postes, so several warnings of one section on a poste count once;
  // stale prices are added to the prix count.
  return {static_cast<int>(metre.size()), static_cast<int>(prix.size()) + p.prixAnciens};
}

}  // namespace ovrelia

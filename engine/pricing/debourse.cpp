/*
 * Dry-cost evaluation. PrixProjet turns a resource's base price into the affaire's price with a
 * material or labour factor and caches the decimal per resource. coutComposition prices
 * composition lines through it, and debourseComposition multiplies and sums those lines, tagging
 * each one that fails. CalculDebourse, built on a PrixProjet, takes for each pricing record either
 * a typed amount, the poste's own composition or a library ouvrage's lines. It keeps each
 * ouvrage's evaluation so that postes sharing one point at the same result.
 */
#include "pricing/debourse.hpp"

#include "core/nombres.hpp"
#include "pricing/commun.hpp"
#include "pricing/ressources.hpp"

namespace ovrelia {
namespace {

// 1 + percent / 100 when the percent reads as a decimal other than zero.
std::optional<Decimal> facteur(std::string_view pourcent) {
  // A zero percent gives no factor rather than 1, so the base text is passed on untouched; '15'
  // gives 1.15.
  auto p = lireDecimalOuRien(pourcent);
  if (!p || p->isZero()) return std::nullopt;
  return Decimal(1) + *p / Decimal(100);
}

std::string_view pourcentSuivi(const Valeur& propre, const Valeur& entreprise) {
  std::string_view p = texteNombre(propre);
  // A blank affaire percent, spaces included, falls back to the settings' percent. A non-blank
  // text is kept even when unreadable, and it then gives no factor.
  return trimmed(p).empty() ? texteNombre(entreprise) : p;
}

}  // namespace

ResultatComposition debourseComposition(const std::vector<LigneACouter>& lignes) {
  ResultatComposition r;
  r.lignes.reserve(lignes.size());
  for (const LigneACouter& l : lignes) {
    LigneCoutee c;
    bool invalide = false;
    auto quantite = lireDecimal(l.quantite, invalide);
    std::optional<Decimal> perte;
    // Checks run in order and the first failure names the line: a missing, unreadable or negative
    // quantity, then an unreadable or negative loss, then a missing price. An empty loss is
    // allowed and means no loss.
    if (invalide || !quantite || quantite->isNegative()) {
      c.erreur = "quantite_invalide";
    } else {
      perte = lireDecimal(l.perte, invalide);
      if (invalide || (perte && perte->isNegative())) c.erreur = "perte_invalide";
      else if (!l.prix) c.erreur = "prix_manquant";
    }
    if (c.erreur.empty()) {
      // Loss is a percent: quantity 10, loss 5 and price 2 give 10 x 1.05 x 2 = 21.
      Decimal facteurPerte = perte ? Decimal(1) + *perte / Decimal(100) : Decimal(1);
      c.montant = *quantite * facteurPerte * *l.prix;
      r.total += *c.montant;
    } else {
      ++r.lignesEnErreur;
      // A line with no resource reports ressource_manquante whichever check failed first. It is
      // still counted once as an error and adds nothing to the total.
      if (!l.avecRessource) c.erreur = "ressource_manquante";
    }
    r.lignes.push_back(std::move(c));
  }
  return r;
}

PrixProjet::PrixProjet(Valeur ressources, std::string affaire, const Valeur& prixAffaire, const Valeur& parametres)
    : ressources_(std::move(ressources)), affaire_(std::move(affaire)) {
  // The material factor uses the affaire's own surcharge before the settings' one, while social
  // charges come only from the settings.
  facteurMateriaux_ = facteur(pourcentSuivi(prixAffaire["majorationMateriaux"], parametres["majorationMateriaux"]));
  facteurMainOeuvre_ = facteur(texteNombre(parametres["chargesSociales"]));
}

std::optional<std::string> PrixProjet::texte(std::string_view ressourceId) const {
  auto base = prixRessource(ressources_, affaire_, ressourceId);
  if (!base) return std::nullopt;
  std::string_view nature = texteDe(ressources_["ressources"][ressourceId], "nature");
  // Natures other than materiau and main_oeuvre get no factor.
  const std::optional<Decimal>& f = nature == "materiau"      ? facteurMateriaux_
                                    : nature == "main_oeuvre" ? facteurMainOeuvre_
                                                              : std::nullopt;
  // With no factor, or a base price that does not read as a decimal, the stored text is returned
  // as written.
  if (!f) return base->valeur;
  auto v = lireDecimalOuRien(base->valeur);
  if (!v) return base->valeur;
  // For example, a base of 100 with factor 1.15 gives 115, unrounded.
  return (*v * *f).toString();
}

const std::optional<Decimal>& PrixProjet::decimal(std::string_view ressourceId) {
  // Misses are memoised too: a resource with no readable price stores none, so texte runs once per
  // id. std::unordered_map keeps element addresses stable across insertions, so the returned
  // reference stays valid.
  auto it = memo_.find(ressourceId);
  if (it != memo_.end()) return it->second;
  auto t = texte(ressourceId);
  return memo_.emplace(std::string(ressourceId), t ? lireDecimalOuRien(*t) : std::nullopt).first->second;
}

std::optional<std::string> prixRessourceProjet(const Valeur& ressources, std::string_view affaire,
                                               const Valeur& prixAffaire, const Valeur& parametres,
                                               std::string_view ressourceId) {
  // A throwaway PrixProjet is built here, so the factors are read again on every call and nothing
  // is cached between calls.
  return PrixProjet(ressources, std::string(affaire), prixAffaire, parametres).texte(ressourceId);
}

ResultatComposition coutComposition(const Valeur& lignes, PrixProjet& prix) {
  std::vector<LigneACouter> aCouter;
  aCouter.reserve(lignes.elements().size());
  for (const Valeur& l : lignes.elements()) {
    LigneACouter c;
    c.quantite = texteNombre(l["quantite"]);
    c.perte = texteNombre(l["perte"]);
    const Valeur& rid = l["ressourceId"];
    // An empty or non-text ressourceId leaves prix empty, which debourseComposition turns into
    // ressource_manquante.
    c.avecRessource = rid.estTexte() && !rid.texte().empty();
    if (c.avecRessource) c.prix = prix.decimal(rid.texte());
    aCouter.push_back(std::move(c));
  }
  return debourseComposition(aCouter);
}

const ResultatComposition& CalculDebourse::ouvrage(std::string_view id, const Valeur& ouvrage) {
  auto it = ouvrages_.find(id);
  if (it != ouvrages_.end()) return it->second;
  // The cache is keyed by id alone, so a later call with the same id returns the first evaluation
  // whatever ouvrage value it passes.
  return ouvrages_.emplace(std::string(id), coutComposition(ouvrage["lignes"], prix_)).first->second;
}

const ResultatComposition* CalculDebourse::ouvrageParId(std::string_view id) {
  auto it = parId_.find(id);
  if (it != parId_.end()) return it->second;
  const Valeur* o = prix_.ressources()["ouvrages"].trouver(id);
  // A missing ouvrage, or one with no lines, is cached as null, so the poste gets no cost rather
  // than a zero total.
  const ResultatComposition* r = !o || (*o)["lignes"].elements().empty() ? nullptr : &ouvrage(id, *o);
  return parId_.emplace(std::string(id), r).first->second;
}

Debourse CalculDebourse::debourseTarification(const Valeur& t) {
  Debourse d;
  std::string_view source = texteDe(t, "source");
  // Direct and subcontracted postes take their typed amount, and an unreadable amount gives none.
  if (source == "direct" || source == "sous_traitance") {
    d.debourse = lireDecimalOuRien(texteNombre(t["debourse"]));
    return d;
  }
  const ResultatComposition* r = nullptr;
  ResultatComposition propre;
  const Valeur& composition = t["composition"];
  const Valeur& ouvrageId = t["ouvrageId"];
  // A composition array on the poste wins over ouvrageId even when it is empty, and an empty one
  // gives no cost. Only the ouvrageId path records the shared evaluation in d.ouvrage.
  if (composition.estTableau()) {
    if (composition.elements().empty()) return d;
    propre = coutComposition(composition, prix_);
    r = &propre;
  } else if (ouvrageId.estTexte()) {
    r = ouvrageParId(ouvrageId.texte());
    if (!r) return d;
    d.ouvrage = r;
  } else {
    return d;
  }
  // The total sums only the lines that priced; failed lines show up in lignesEnErreur instead of
  // making the cost none.
  d.debourse = r->total;
  d.lignesEnErreur = r->lignesEnErreur;
  return d;
}

}  // namespace ovrelia

/*
 * Prices the postes of one computation and caches what many postes share. The K terms are cached
 * once per distinct set of percents. The K each parent gives is cached once per parent id. The
 * selling price of each ouvrage is cached once per ouvrage and K terms. Cached references and
 * pointers stay valid because entries are only ever added.
 */
#include "pricing/prix_des_postes.hpp"

#include "core/calc_error.hpp"

namespace ovrelia {

PrixDesPostes::PrixDesPostes(const Valeur& prixAffaire, const Valeur& kEntreprise, CalculDebourse& debourse,
                             const ReglageArrondi& arrondi, TrouverNoeud trouver)
    : prixAffaire_(prixAffaire),
      debourse_(debourse),
      arrondi_(arrondi),
      trouver_(std::move(trouver)),
      projet_(kProjet(kEntreprise, prixAffaire)) {}

const std::optional<TermesK>& PrixDesPostes::termes(const PourcentsK& pourcents) {
  auto [it, nouveau] = termes_.try_emplace(pourcents.cle());
  if (nouveau) {
    try {
      // A K that cannot be computed is stored as an empty optional, so the failure is remembered
      // and not retried for the same percents.
      it->second = termesK(fractionsK(pourcents));
    } catch (const CalcError&) {
    }
  }
  return it->second;
}

// The view is into the poste's record, which outlives this object.
const PrixDesPostes::KTrouve& PrixDesPostes::kDuParentTrouve(std::string_view parent) {
  auto [it, nouveau] = kParParent_.try_emplace(parent);
  KTrouve& k = it->second;
  if (nouveau) {
    k.k = std::make_shared<const KEffectif>(kDuParent(prixAffaire_, parent, projet_, trouver_));
    // The pointer aims into termes_, whose std::map nodes never move, so equal percents give the
    // same address.
    k.termes = &termes(k.k->pourcents);
    k.beneficeNegatif = beneficeNegatif(*k.k);
  }
  return k;
}

CalculPoste PrixDesPostes::chiffrer(std::string_view parent, const Valeur& tarification) {
  CalculPoste c;
  const std::optional<TermesK>* termesDuPoste = nullptr;
  // A poste's own profit settings take precedence over the K found by walking up its parents.
  if (auto propre = kPropre(projet_, tarification)) {
    c.k = std::make_shared<const KEffectif>(std::move(*propre));
    c.beneficeNegatif = beneficeNegatif(*c.k);
    termesDuPoste = &termes(c.k->pourcents);
  } else {
    const KTrouve& k = kDuParentTrouve(parent);
    c.k = k.k;
    c.beneficeNegatif = k.beneficeNegatif;
    termesDuPoste = k.termes;
  }
  Debourse d = debourse_.debourseTarification(tarification);
  c.debourse = std::move(d.debourse);
  c.lignesEnErreur = d.lignesEnErreur;
  // Postes without an ouvrage are priced on every call and are never cached.
  if (!d.ouvrage) {
    completerPrix(c, *termesDuPoste, arrondi_);
    return c;
  }
  // The key pairs the ouvrage with the address of the cached K terms. Postes that share both reuse
  // the first price, together with its kImpossible flag.
  auto [prix, nouveau] = prixParOuvrageEtK_.try_emplace({d.ouvrage, termesDuPoste});
  if (nouveau) {
    completerPrix(c, *termesDuPoste, arrondi_);
    prix->second = {c.prix, c.kImpossible};
  } else {
    c.prix = prix->second.prix;
    c.kImpossible = prix->second.kImpossible;
  }
  return c;
}

}  // namespace ovrelia

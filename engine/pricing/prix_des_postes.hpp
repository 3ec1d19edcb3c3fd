// The selling prices of the postes of one computation. What many postes
// share is found once: the affaire-level K, the K each parent lot gives the
// postes without a profit of their own, and the selling price of each
// library ouvrage under each K.
#pragma once

#include "core/valeur.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/debourse.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ovrelia {

class PrixDesPostes {
 public:
  // `trouver` finds the lots walked up for K; the arguments must outlive this object.
  PrixDesPostes(const Valeur& prixAffaire, const Valeur& kEntreprise, CalculDebourse& debourse,
                const ReglageArrondi& arrondi, TrouverNoeud trouver);

  // The dry cost, K and selling price of a poste (its parent's id and its
  // entry in the pricing record, null when it has none), as calculPoste
  // gives them.
  CalculPoste chiffrer(std::string_view parent, const Valeur& tarification);

 private:
  struct KTrouve {
    std::shared_ptr<const KEffectif> k;
    const std::optional<TermesK>* termes = nullptr;
    bool beneficeNegatif = false;
  };
  struct PrixTrouve {
    std::shared_ptr<const ResultatPrix> prix;
    bool kImpossible = false;
  };
  struct HacherPaire {
    std::size_t operator()(const std::pair<const void*, const void*>& p) const {
      return std::hash<const void*>{}(p.first) * 31 + std::hash<const void*>{}(p.second);
    }
  };
  const std::optional<TermesK>& termes(const PourcentsK& pourcents);
  const KTrouve& kDuParentTrouve(std::string_view parent);

  const Valeur& prixAffaire_;
  CalculDebourse& debourse_;
  const ReglageArrondi& arrondi_;
  TrouverNoeud trouver_;
  PourcentsK projet_;
  std::map<std::string, std::optional<TermesK>> termes_;  // by PourcentsK::cle; a handful
  std::unordered_map<std::string_view, KTrouve> kParParent_;
  std::unordered_map<std::pair<const void*, const void*>, PrixTrouve, HacherPaire> prixParOuvrageEtK_;
};

}  // namespace ovrelia

// Quantities of measurement lines and postes, computed exactly from the
// take-off records; nothing is written back to the take-off.
#pragma once

#include "core/decimal.hpp"
#include "core/index_par_id.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct ResultatLigne {
  Decimal quantite;  // when ok; negative for a deduction
  bool ok = false;
  std::string erreur;                  // "incomplet" or "invalide" when not ok
  std::optional<Dimension> dimension;  // the missing one, for "incomplet"
  std::string message;                 // French text of the failure
};

struct ResultatPoste {
  std::optional<Decimal> quantite;
  std::string origine;  // "calculee", "saisie", "importee", or empty for none
  int lignesEnErreur = 0;
};

// Results by node id, in id order. `noeud` (and `enfants` for a poste) are the
// records the result was computed from, inside the computation's take-off:
// the next computation reuses a result whose records kept their identity.
template <class R>
struct ResultatDe {
  std::string_view id;
  const Valeur* noeud = nullptr;
  const Valeur* enfants = nullptr;
  R resultat;
  std::size_t lignes = 0;  // for a poste: how many of its children are lignes
};

template <class R>
class TableParId {
 public:
  using Entree = ResultatDe<R>;
  const R* trouver(std::string_view id) const {
    const Entree* e = entree(id);
    return e ? &e->resultat : nullptr;
  }
  const Entree* entree(std::string_view id) const {
    auto it = std::lower_bound(entrees_.begin(), entrees_.end(), id,
                               [](const Entree& e, std::string_view cle) { return e.id < cle; });
    return it != entrees_.end() && it->id == id ? &*it : nullptr;
  }
  std::size_t size() const { return entrees_.size(); }
  const Entree& operator[](std::size_t i) const { return entrees_[i]; }
  auto begin() const { return entrees_.begin(); }
  auto end() const { return entrees_.end(); }
  // Entries must be appended in id order.
  std::vector<Entree>& entrees() { return entrees_; }

 private:
  std::vector<Entree> entrees_;
};

// A lot or a poste of a take-off's computation, found by id.
struct LotOuPoste {
  const Valeur* noeud = nullptr;  // null when the id is neither
  bool lot = false;
  std::size_t entree = 0;  // for a poste: its place among the computation's postes
};

// Ids are views inside `metre`, which the computation keeps alive.
struct CalculMetre {
  Valeur metre;
  TableParId<ResultatLigne> lignes;
  TableParId<ResultatPoste> postes;
  // The lots' records by id, in id order, for callers that walk the tree.
  std::vector<std::pair<std::string_view, const Valeur*>> lots;
  // Each poste's parent id, read with its record: in the order of `postes`.
  std::vector<std::string_view> parentsDesPostes;
  // The lots and postes indexed while their records were read (their ids in cache).
  IndexParId indexLotsEtPostes;
  std::vector<std::uint32_t> rangsLotsEtPostes;  // of each: its place among the postes, or kRangLot | among the lots
  static constexpr std::uint32_t kRangLot = 0x80000000u;

  LotOuPoste lotOuPoste(std::string_view id) const {
    const std::ptrdiff_t i = indexLotsEtPostes.position(id);
    if (i < 0) return {};
    const std::uint32_t rang = rangsLotsEtPostes[static_cast<std::size_t>(i)];
    if (rang & kRangLot) return {lots[rang & ~kRangLot].second, true, 0};
    return {postes[rang].noeud, false, rang};
  }
};

// `ligne` and `poste` are take-off records; a missing field reads as empty.
ResultatLigne quantiteLigne(const Valeur& ligne, std::string_view uniteDuPoste);
// The same with the dimensions of the poste's unit already looked up.
ResultatLigne quantiteLigne(const Valeur& ligne, const std::vector<Dimension>& dimensions);
ResultatPoste quantitePoste(const Valeur& poste, const std::vector<const Valeur*>& lignes);

// The quantities of the whole take-off. With `precedent` (a computation of an
// earlier value of the same take-off), every poste whose record, child list
// and lignes kept their identity keeps its results without computing them.
CalculMetre calculerMetre(const Valeur& metre, const CalculMetre* precedent = nullptr);

// The dimensions of the ligne's poste's unit; none when the parent is not a poste.
std::optional<std::vector<Dimension>> dimensionsDeLigne(const Valeur& metre, std::string_view ligneId);

}  // namespace ovrelia

// Undo history of one document: whole earlier values (shared, so one step
// costs a reference) and the undone ones.
#pragma once

#include "core/valeur.hpp"

#include <deque>

namespace ovrelia {

inline constexpr std::size_t kPasDHistorique = 100;

struct Historique {
  std::deque<Valeur> passe;  // oldest first
  std::deque<Valeur> futur;  // next to redo first

  void enregistrer(const Valeur& precedent) {
    passe.push_back(precedent);
    while (passe.size() > kPasDHistorique) passe.pop_front();
    futur.clear();
  }

  // Applies t to every kept state (see Espace::ecrireHorsHistorique).
  template <class F>
  void appliquerPartout(F&& t) {
    for (Valeur& v : passe) v = t(v);
    for (Valeur& v : futur) v = t(v);
  }
};

}  // namespace ovrelia

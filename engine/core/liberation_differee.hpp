// Values released later, between two user actions.
//
// Freeing a replaced take-off of 20 000 lignes means freeing some 300 000
// blocks, tens of milliseconds in WebAssembly: a computation that drops the
// last reference to such values hands them here instead, and the page
// releases them when it is idle (`liberer`). Whatever is still waiting when the
// next computation hands over more is released first, so at most one
// generation of old values is ever held.
#pragma once

#include "core/valeur.hpp"

#include <memory>
#include <vector>

namespace ovrelia {

class LiberationDifferee {
 public:
  void jeter(Valeur&& v);
  // Any other object whose release may wait (a computation's results).
  void jeter(std::shared_ptr<const void> objet);
  // Releases everything held; true when there was something.
  bool liberer();

 private:
  std::vector<Valeur> valeurs_;
  std::vector<std::shared_ptr<const void>> objets_;
};

// The engine's one holder (the engine runs on one thread).
LiberationDifferee& liberationDifferee();

}  // namespace ovrelia

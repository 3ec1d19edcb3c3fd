// A persisted store: an immutable state restored from its storage key at start
// and written to it after every change, at once or, when the host defers
// writes, at the host's next call of ecrireSiEnAttente (the text is then built
// from the state of that moment, so a deferred write never stores an older
// state than the one in memory).
//
// The stored value is an envelope {"state": <persisted fields>, "version": 0}.
// A value that is not JSON, or an envelope of another version, gives the
// defaults; otherwise the store's merge rule lays the stored state over them.
#pragma once

#include "core/valeur.hpp"
#include "workspace/ports.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ovrelia {

// Builds the state from what was stored (null when nothing usable was) and the defaults.
using RegleFusion = std::function<Valeur(const Valeur& stocke, const Valeur& defauts)>;

// The stored top-level fields replace the defaults as they are.
Valeur fusionParDefaut(const Valeur& stocke, const Valeur& defauts);

class Magasin {
 public:
  using Ecouteur = std::function<void(const Valeur& nouveau, const Valeur& ancien)>;

  Magasin(std::string cle, Valeur defauts, RegleFusion fusion, Ports& ports);

  const std::string& cle() const { return cle_; }
  const Valeur& etat() const { return etat_; }
  const Valeur& defauts() const { return defauts_; }
  // Counts every change; lets readers cache what they derived from a state.
  unsigned long long revision() const { return revision_; }

  // False when the storage held nothing under the key (or cannot be used).
  bool charger();
  // Lays the given top-level fields over the state, then writes.
  void fusionner(const Valeur& partiel);
  // Replaces the whole state, then writes (nothing happens for the same value).
  void remplacer(const Valeur& etat);
  // Marks the persisted fields to be written; writes them at once unless the
  // host defers writes.
  void ecrire();
  // Writes the persisted fields when a change waits. False when the write
  // failed: the change stays marked and is tried again at the next call.
  bool ecrireSiEnAttente();
  bool enAttente() const { return enAttente_; }

  int abonner(Ecouteur ecouteur);
  void desabonner(int jeton);

 private:
  std::string cle_;
  Valeur defauts_;
  RegleFusion fusion_;
  Ports& ports_;
  Valeur etat_;
  unsigned long long revision_ = 0;
  bool enAttente_ = false;
  std::vector<std::pair<int, Ecouteur>> ecouteurs_;
  int prochainJeton_ = 1;
};

}  // namespace ovrelia

/*
 * Keeps handed-over values and shared objects in two vectors until liberer drops them all at once;
 * the engine shares one function-local static holder.
 */
#include "core/liberation_differee.hpp"

namespace ovrelia {

void LiberationDifferee::jeter(Valeur&& v) {
  if (v.estNull() || v.estBooleen()) return;
  valeurs_.push_back(std::move(v));  // leaves v null
}

void LiberationDifferee::jeter(std::shared_ptr<const void> objet) {
  if (objet) objets_.push_back(std::move(objet));
}

bool LiberationDifferee::liberer() {
  if (valeurs_.empty() && objets_.empty()) return false;
  // Swapping with empty vectors also frees their buffers, which clear() would keep.
  std::vector<Valeur>().swap(valeurs_);
  std::vector<std::shared_ptr<const void>>().swap(objets_);
  return true;
}

LiberationDifferee& liberationDifferee() {
  static LiberationDifferee l;
  return l;
}

}  // namespace ovrelia

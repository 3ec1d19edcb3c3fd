#include "core/liberation_differee.hpp"

namespace ovrelia {

void LiberationDifferee::jeter(Valeur&& v) {
  if (v.estNull() || v.estBooleen()) return;
  valeurs_.push_back(std::move(v));  // leaves v null
}

bool LiberationDifferee::liberer() {
  if (valeurs_.empty()) return false;
  std::vector<Valeur>().swap(valeurs_);
  return true;
}

LiberationDifferee& liberationDifferee() {
  static LiberationDifferee l;
  return l;
}

}  // namespace ovrelia

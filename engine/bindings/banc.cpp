// What only the benchmarks call, linked into the benchmarks' module
// (ovrelia-engine-banc) next to the page's bindings, never into the page's.
#include "core/valeur.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/quantites.hpp"

#include <emscripten/bind.h>

#include <string>

namespace {

// A take-off held inside the module, so that its computation can be measured
// without re-reading its JSON each time.
class MetreEnMemoire {
 public:
  explicit MetreEnMemoire(const std::string& json) : metre_(ovrelia::Valeur::depuisJson(json)) {}
  std::string calculer() const { return ovrelia::calculMetreEnJson(ovrelia::calculerMetre(metre_)); }
  int calculerSansSortie() const { return static_cast<int>(ovrelia::calculerMetre(metre_).postes.size()); }

 private:
  ovrelia::Valeur metre_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(ovrelia_banc) {
  emscripten::class_<MetreEnMemoire>("MetreEnMemoire")
      .constructor<std::string>()
      .function("calculer", &MetreEnMemoire::calculer)
      .function("calculerSansSortie", &MetreEnMemoire::calculerSansSortie);
}

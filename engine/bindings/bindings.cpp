// The WebAssembly face of the engine: it translates, it decides nothing.
// Every operation goes through the JSON interface of api/appel.hpp.
#include "api/appel.hpp"
#include "core/valeur.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/quantites.hpp"

#include <emscripten/bind.h>

namespace {

// A take-off held inside the module, so that its computation can be measured
// (and later reused) without re-reading its JSON each time.
class MetreEnMemoire {
 public:
  explicit MetreEnMemoire(const std::string& json) : metre_(ovrelia::Valeur::depuisJson(json)) {}
  std::string calculer() const { return ovrelia::calculMetreEnValeur(ovrelia::calculerMetre(metre_)).enJson(); }
  int calculerSansSortie() const { return static_cast<int>(ovrelia::calculerMetre(metre_).postes.size()); }

 private:
  ovrelia::Valeur metre_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(ovrelia) {
  emscripten::function("appeler", &ovrelia::appeler);
  emscripten::class_<MetreEnMemoire>("MetreEnMemoire")
      .constructor<std::string>()
      .function("calculer", &MetreEnMemoire::calculer)
      .function("calculerSansSortie", &MetreEnMemoire::calculerSansSortie);
}

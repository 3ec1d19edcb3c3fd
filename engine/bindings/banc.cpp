// What only the benchmarks call, linked into the benchmarks' module
// (ovrelia-engine-banc) next to the page's bindings, never into the page's.
#include "core/valeur.hpp"
#include "imports/assemblage.hpp"
#include "imports/format.hpp"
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

// A client's bill held inside the module: reading, the rules and the assembly
// timed one by one, each on the result of the one before.
class BordereauEnMemoire {
 public:
  // The file's bytes as a Uint8Array (a JavaScript string would cross as UTF-8).
  explicit BordereauEnMemoire(emscripten::val octets) {
    const auto v = emscripten::convertJSArrayToNumberVector<unsigned char>(octets);
    octets_.assign(v.begin(), v.end());
  }
  int lire() {
    document_ = ovrelia::lireDocument(octets_);
    int n = 0;
    for (const auto& f : document_.feuilles) n += static_cast<int>(f.lignes.size());
    return n;
  }
  int analyser() {
    const auto regles = ovrelia::analyseurRegles();
    analyse_ = ovrelia::analyserGrille(document_, *regles);
    return static_cast<int>(analyse_.lignes.size());
  }
  int assembler() { return static_cast<int>(ovrelia::assembler(document_, analyse_).elements.size()); }

 private:
  std::string octets_;
  ovrelia::DocumentLu document_;
  ovrelia::Analyse analyse_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(ovrelia_banc) {
  emscripten::class_<MetreEnMemoire>("MetreEnMemoire")
      .constructor<std::string>()
      .function("calculer", &MetreEnMemoire::calculer)
      .function("calculerSansSortie", &MetreEnMemoire::calculerSansSortie);
  emscripten::class_<BordereauEnMemoire>("BordereauEnMemoire")
      .constructor<emscripten::val>()
      .function("lire", &BordereauEnMemoire::lire)
      .function("analyser", &BordereauEnMemoire::analyser)
      .function("assembler", &BordereauEnMemoire::assembler);
}

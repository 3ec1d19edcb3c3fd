// The WebAssembly face of the engine: it translates, it decides nothing.
// Every operation goes through the JSON interface of api/appel.hpp.
#include "api/appel.hpp"

#include <emscripten/bind.h>

EMSCRIPTEN_BINDINGS(ovrelia) {
  emscripten::function("appeler", &ovrelia::appeler);
}

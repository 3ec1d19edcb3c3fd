#include "ressources/politique.hpp"

namespace ovrelia::bureau {

std::string politiqueContenu(std::string_view origineService, bool serviceDeveloppementLocal) {
  std::string connexions = "'self'";
  if (!origineService.empty()) {
    connexions += ' ';
    connexions += origineService;
  }
  if (serviceDeveloppementLocal) connexions += " http://127.0.0.1:3000 http://localhost:3000";
  // The page's engine is WebAssembly: compiling it needs 'wasm-unsafe-eval',
  // which still forbids eval() of text.
  return "default-src 'self'; "
         "script-src 'self' 'wasm-unsafe-eval'; "
         "connect-src " +
         connexions +
         "; "
         "style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; "
         "img-src 'self' data: blob:";
}

}  // namespace ovrelia::bureau

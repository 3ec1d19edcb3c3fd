// Any bytes as a client's file: recognised, then read; the only failure
// allowed is a refusal (DonneeInvalide), and whatever is read stays within the bounds.
#include "core/messages.hpp"
#include "imports/format.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ovrelia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(data), taille);
  (void)detecterFormat(octets);
  try {
    const DocumentLu d = lireDocument(octets);
    for (const FeuilleLue& f : d.feuilles) {
      if (f.nbColonnes > kColonnesMax || f.lignes.size() > static_cast<std::size_t>(kLignesMax)) std::abort();
      (void)documentEnJson(d);
    }
  } catch (const DonneeInvalide&) {
  }
  return 0;
}

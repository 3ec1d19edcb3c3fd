// The JSON reader of the engine's values. Text that is not JSON must end as
// ErreurJson; text that is must read back to the same value from what it
// writes, and writing is a fixed point (members in name order, no white space).
// Broken UTF-8 inside a string is kept by the reader and written as U+FFFD:
// such a value reads back changed (its members may even change order), so the
// round trip is checked from the written text, which must be UTF-8.
#include "core/valeur.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace ovrelia;

namespace {

[[noreturn]] void echec(const char* quoi, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "%s\n  %s\n  %s\n", quoi, a.c_str(), b.c_str());
  std::abort();
}

// Valid UTF-8 throughout: no overlong form, surrogate or code point past U+10FFFF.
bool utf8Valide(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80                 ? 1
                    : c >= 0xC2 && c <= 0xDF ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    const auto c1 = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) {
      return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(data), taille);
  Valeur lue;
  try {
    lue = Valeur::depuisJson(texte);
  } catch (const ErreurJson&) {
    return 0;
  }
  const std::string ecrit = lue.enJson();
  Valeur relue;
  try {
    relue = Valeur::depuisJson(ecrit);
  } catch (const ErreurJson& e) {
    echec("the written JSON does not read back", ecrit, e.what());
  }
  if (!utf8Valide(ecrit)) echec("the written JSON is not UTF-8", std::string(texte), ecrit);
  if (!utf8Valide(texte))
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(ecrit.data()), ecrit.size());
  if (!(relue == lue)) echec("the value read back differs", std::string(texte), ecrit);
  if (relue.enJson() != ecrit) echec("writing is not a fixed point", ecrit, relue.enJson());
  std::string ajoute = "[";
  lue.ecrireJson(ajoute);
  if (ajoute.compare(1, std::string::npos, ecrit) != 0) echec("ecrireJson differs from enJson", ajoute, ecrit);
  return 0;
}

// Tests on eight bytes at once, for scanning long JSON texts: a run of
// ordinary characters is skipped a word at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace ovrelia {

inline std::uint64_t motA(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// Whether one of the eight bytes of `x` equals `c`.
inline bool contientOctet(std::uint64_t x, unsigned char c) {
  std::uint64_t y = x ^ (0x0101010101010101ULL * c);
  return ((y - 0x0101010101010101ULL) & ~y & 0x8080808080808080ULL) != 0;
}

// Whether one of the eight bytes of `x` is below `n` (n at most 128).
inline bool contientOctetSous(std::uint64_t x, unsigned char n) {
  return ((x - 0x0101010101010101ULL * n) & ~x & 0x8080808080808080ULL) != 0;
}

// Nothing a JSON text reader must stop at: no quote, backslash or control character.
inline bool motOrdinaireJson(std::uint64_t x) {
  return !contientOctet(x, '"') && !contientOctet(x, '\\') && !contientOctetSous(x, 0x20);
}

}  // namespace ovrelia

// Tests on eight bytes at once, for scanning long JSON texts: a run of
// ordinary characters is skipped a word at a time; copies of short texts.
#pragma once

#include <cstddef>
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

// Copies n bytes, sizeof(Mot) <= n <= 2 sizeof(Mot), with a word from each
// end, overlapping in between.
template <class Mot>
inline void copierParLesDeuxBouts(char* d, const char* s, std::size_t n) {
  Mot debut, fin;
  std::memcpy(&debut, s, sizeof(Mot));
  std::memcpy(&fin, s + n - sizeof(Mot), sizeof(Mot));
  std::memcpy(d, &debut, sizeof(Mot));
  std::memcpy(d + n - sizeof(Mot), &fin, sizeof(Mot));
}

// Copies n bytes; up to 16 with two loads and stores of a fixed size (never a
// byte outside either text): for the short texts of a take-off (numbers,
// units) a call to memcpy costs more than the copy.
inline void copierCourt(char* d, const char* s, std::size_t n) {
  if (n > 16) {
    std::memcpy(d, s, n);
  } else if (n >= 8) {
    copierParLesDeuxBouts<std::uint64_t>(d, s, n);
  } else if (n >= 4) {
    copierParLesDeuxBouts<std::uint32_t>(d, s, n);
  } else if (n > 0) {
    d[0] = s[0];
    d[n >> 1] = s[n >> 1];
    d[n - 1] = s[n - 1];
  }
}

}  // namespace ovrelia

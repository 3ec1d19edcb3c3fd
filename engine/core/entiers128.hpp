// 128-bit products of 64-bit numbers, for the short arithmetic of quantities
// and formulas.
#pragma once

#include <cstdint>

namespace ovrelia {

__extension__ typedef unsigned __int128 U128;

// a x b, exactly, from four products of 32-bit halves.
inline U128 produit64ParMoities(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = static_cast<std::uint32_t>(a), a1 = a >> 32;
  const std::uint64_t b0 = static_cast<std::uint32_t>(b), b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t milieu = (p00 >> 32) + static_cast<std::uint32_t>(p01) + static_cast<std::uint32_t>(p10);
  const std::uint64_t bas = (milieu << 32) | static_cast<std::uint32_t>(p00);
  const std::uint64_t haut = p11 + (p01 >> 32) + (p10 >> 32) + (milieu >> 32);
  return (static_cast<U128>(haut) << 64) | bas;
}

// a x b, exactly. In WebAssembly a product of 128-bit integers is a call to
// the runtime's emulation (__multi3), the products of halves the machine's
// own 64-bit multiplications; elsewhere the compiler's product is best.
inline U128 produit64(std::uint64_t a, std::uint64_t b) {
#if defined(__wasm__)
  return produit64ParMoities(a, b);
#else
  return static_cast<U128>(a) * b;
#endif
}

// x x y for an x that may pass 64 bits (the product must fit in 128).
inline U128 produitParU64(U128 x, std::uint64_t y) {
  if (x >> 64 == 0) return produit64(static_cast<std::uint64_t>(x), y);
  return x * y;
}

}  // namespace ovrelia

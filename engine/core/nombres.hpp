// Readers and rounding helpers shared by every computing part of the engine.
#pragma once

#include "core/decimal.hpp"
#include "core/entiers128.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

// A value produced or validated by the system: fails on blank or non-finite text.
Decimal decimalStrict(std::string_view text);

// A number typed by a user or read from an import: none for absent or blank
// text, a decimal comma accepted, anything else than a plain decimal refused.
std::optional<Decimal> nombreSaisi(std::optional<std::string_view> text);

// The same without an exception: `erreur` holds the message that
// `nombreSaisi` would throw (a take-off's computation meets such entries by
// the hundred, and a throw costs far more than the reading in WebAssembly).
struct NombreLu {
  std::optional<Decimal> valeur;
  std::string erreur;
};
NombreLu lireNombreSaisi(std::string_view text);

// A short plain number: an optional minus, at most 19 digits, at most one
// comma or point, nothing around (the whole text). What `nombreSaisi` would
// read from it is (-1)^negatif x coefficient x 10^-decimales; none for any
// other text.
struct NombreCourt {
  bool negatif = false;
  std::uint64_t coefficient = 0;
  int decimales = 0;
};
std::optional<NombreCourt> lireNombreCourt(std::string_view texte);

// The product of typed numbers, each as `nombreSaisi` reads it, when every one
// is short and plain (an optional minus, at most 19 digits, one comma or point,
// nothing around) and the exact product stays under 2^128: the very value a
// chain of Decimal multiplications gives, without their general arithmetic.
// None otherwise (blank or unusual text included): the caller takes the general path.
std::optional<Decimal> produitSaisiCourt(const std::string_view* facteurs, std::size_t nombre);
// The same product as (-1)^negatif x coefficient x 10^exposant, to be written
// where it is wanted (`Decimal::fixerCourt`).
struct ProduitCourt {
  bool negatif = false;
  U128 coefficient = 1;
  std::int64_t exposant = 0;
};
std::optional<ProduitCourt> produitCourt(const std::string_view* facteurs, std::size_t nombre);

// Rounds half up to `decimales` places; `decimales` must be a whole number >= 0.
Decimal arrondirDecimales(const Decimal& valeur, long long decimales);
Decimal arrondirDecimales(const Decimal& valeur, std::string_view decimales);

struct ReglageArrondi {
  std::string pas = "1";
  std::string sens = "proche";  // "proche" or "superieur"
};

// Rounds to a multiple of the step: up with "superieur", half up otherwise.
Decimal arrondirAuPas(const Decimal& valeur, const ReglageArrondi& reglage);

// "18" -> 0.18; none for blank.
std::optional<Decimal> pourcentage(std::optional<std::string_view> texte);

// (nouveau - reference) / reference x 100; none when either is blank or the reference is zero.
std::optional<Decimal> ecartPourcent(std::optional<std::string_view> nouveau,
                                     std::optional<std::string_view> reference);

// Text trimmed of ASCII and Unicode white space at both ends.
std::string_view trimmed(std::string_view text);

// Calls f with `texte` where its first comma reads as a point (a short text is
// copied on the stack: numbers are read by the thousand in a take-off).
template <class F>
decltype(auto) avecPointDecimal(std::string_view texte, F&& f) {
  char court[64];
  std::string long_;
  char* s = court;
  if (texte.size() > sizeof court) {
    long_.assign(texte);
    s = long_.data();
  } else {
    std::memcpy(court, texte.data(), texte.size());
  }
  if (auto virgule = texte.find(','); virgule != std::string_view::npos) s[virgule] = '.';
  return f(std::string_view(s, texte.size()));
}

}  // namespace ovrelia

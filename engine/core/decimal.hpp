// Arbitrary-precision decimal numbers for every quantity, price and amount.
//
// A value is sign x coefficient x 10^exponent with an unbounded integer
// coefficient. Each arithmetic operation computes its exact result and rounds
// it once to the context (40 significant digits, half up, unless a test asks
// for another precision or rounding mode). Text output is always plain: a
// point as separator, no exponent, no trailing zeros, never "-0".
#pragma once

#include "core/messages.hpp"

// In WebAssembly, 64-bit limbs would make every limb operation a call to the
// runtime's emulation of 128-bit arithmetic (__multi3, __udivmodti4); 32-bit
// limbs use the machine's own 64-bit operations.
#include <boost/config.hpp>
#if defined(__wasm__)
#undef BOOST_HAS_INT128
#endif
#include <boost/multiprecision/cpp_int.hpp>

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ovrelia {

// Coefficients of up to 320 bits live inside the value: a 40-digit number
// needs 133 bits, the product of two of them 266, so the arithmetic of the
// common case never allocates. Larger ones spill to the heap.
using BigInt = boost::multiprecision::number<boost::multiprecision::cpp_int_backend<
    320, 0, boost::multiprecision::signed_magnitude, boost::multiprecision::unchecked,
    std::allocator<boost::multiprecision::limb_type>>>;

enum class RoundingMode {
  Up,           // away from zero
  Down,         // towards zero
  Ceiling,      // towards +infinity
  Floor,        // towards -infinity
  HalfUp,       // nearest, ties away from zero
  HalfDown,     // nearest, ties towards zero
  HalfEven,     // nearest, ties to even
  HalfCeiling,  // nearest, ties towards +infinity
  HalfFloor,    // nearest, ties towards -infinity
};

struct DecimalContext {
  int precision = 40;
  RoundingMode rounding = RoundingMode::HalfUp;

  // The application's one context: 40 significant digits, half up.
  static const DecimalContext& standard();
};

// Text that is not a decimal number (or an infinity/NaN spelling).
class DecimalSyntaxError : public std::invalid_argument, public AvecCode {
 public:
  DecimalSyntaxError()
      : std::invalid_argument(formuler("nombre.pasUnDecimal")), AvecCode({"nombre.pasUnDecimal", {}}) {}
};
// A value that would not be finite: division by zero, exponent out of range.
class DecimalRangeError : public std::range_error, public AvecCode {
 public:
  explicit DecimalRangeError(const char* code) : std::range_error(formuler(code)), AvecCode({code, {}}) {}
};

class SommeCourte;

class Decimal {
 public:
  Decimal() = default;
  Decimal(long long value);  // NOLINT: integers convert implicitly
  Decimal(int value) : Decimal(static_cast<long long>(value)) {}

  // Reads [+|-]digits[.digits][e[+|-]digits] (".5" and "5." included)
  // exactly as written; arithmetic rounds later. Throws DecimalSyntaxError
  // otherwise, DecimalRangeError for an exponent out of range.
  static Decimal parse(std::string_view text);
  // coefficient x 10^exponent, rounded to `ctx` like the result of any operation.
  static Decimal fromParts(bool negative, BigInt coefficient, std::int64_t exponent,
                           const DecimalContext& ctx = DecimalContext::standard());

  // coefficient x 10^exponent for a coefficient under 2^128: at most 39
  // digits, which no context of 39 digits or more rounds. The short
  // arithmetic of the engine (sums, products, formulas) ends here.
  __extension__ static Decimal depuisCourt(bool negative, unsigned __int128 coefficient, std::int64_t exponent);
  // The same value written into this one, with no temporary to copy.
  __extension__ void fixerCourt(bool negative, unsigned __int128 coefficient, std::int64_t exponent);

  std::string toString() const;  // plain notation

  static Decimal add(const Decimal& a, const Decimal& b, const DecimalContext& ctx);
  static Decimal sub(const Decimal& a, const Decimal& b, const DecimalContext& ctx);
  static Decimal mul(const Decimal& a, const Decimal& b, const DecimalContext& ctx);
  static Decimal div(const Decimal& a, const Decimal& b, const DecimalContext& ctx);

  Decimal operator-() const;
  Decimal abs() const;
  Decimal ceil() const;
  Decimal floor() const;
  Decimal trunc() const;
  // Rounds to `places` decimal places (may be negative: tens, hundreds...).
  Decimal roundToPlaces(long long places, RoundingMode mode = RoundingMode::HalfUp) const;
  // Rounds to the context's precision.
  Decimal rounded(const DecimalContext& ctx = DecimalContext::standard()) const;

  bool isZero() const { return coefficient_.is_zero(); }
  // At most as many significant digits as the standard context keeps.
  bool tientDansLaPrecision() const;
  bool isNegative() const { return negative_; }
  bool isInteger() const;
  int sign() const { return isZero() ? 0 : (negative_ ? -1 : 1); }

  // The integral part (truncated towards zero) as a big integer.
  BigInt integerPart() const;

  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

  friend Decimal operator+(const Decimal& a, const Decimal& b) { return add(a, b, DecimalContext::standard()); }
  friend Decimal operator-(const Decimal& a, const Decimal& b) { return sub(a, b, DecimalContext::standard()); }
  friend Decimal operator*(const Decimal& a, const Decimal& b) { return mul(a, b, DecimalContext::standard()); }
  friend Decimal operator/(const Decimal& a, const Decimal& b) { return div(a, b, DecimalContext::standard()); }
  Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
  Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
  Decimal& operator*=(const Decimal& b) { return *this = *this * b; }

 private:
  friend class SommeCourte;
  Decimal(bool negative, BigInt coefficient, std::int64_t exponent);
  static Decimal parseGeneral(std::string_view text);
  static Decimal divCourte(const Decimal& a, const Decimal& b, const DecimalContext& ctx);
  static Decimal addAligned(const Decimal& a, const Decimal& b, const DecimalContext& ctx);
  static Decimal finish(bool negative, BigInt coefficient, std::int64_t exponent, const DecimalContext& ctx);
  std::int64_t adjustedExponent() const;  // exponent of the most significant digit

  // The coefficient first: its alignment would otherwise pad the flag to its
  // own width, and results are held by the ten thousand.
  BigInt coefficient_ = 0;  // >= 0
  std::int64_t exponent_ = 0;
  bool negative_ = false;  // never true for zero
};

// A running sum of short decimals, kept exactly in 128 bits: the very value a
// chain of additions from zero gives, in any order of the same terms, since
// nothing in such a chain rounds while the magnitudes of the terms, aligned,
// add up to less than 2^127. `ajouter` answers false when a term does not fit
// (a coefficient of 64 bits or more, exponents too far apart, magnitudes too
// large): the sum is then to be taken again with Decimal's own addition, in
// its order.
class SommeCourte {
 public:
  bool ajouter(const Decimal& terme);
  Decimal valeur() const;

 private:
  bool zero_ = true;
  bool negatif_ = false;
  std::uint64_t haut_ = 0, bas_ = 0;                      // the magnitude of the sum, in two halves
  std::uint64_t magnitudesHaut_ = 0, magnitudesBas_ = 0;  // of its terms, added
  std::int64_t exposant_ = 0;
};

}  // namespace ovrelia

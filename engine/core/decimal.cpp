/*
 * Implements Decimal's arithmetic on a sign, a non-negative big-integer coefficient and a
 * power-of-ten exponent. Each operation computes an exact result, or one ending in a sticky digit,
 * and hands it to finish, which rounds once to the context's precision and checks the exponent
 * range. When coefficients are under 2^64, the work runs in 128-bit integers and is turned into a
 * BigInt only at the end. Powers of ten come from a cache of 700 entries built on first use.
 * SommeCourte keeps a running sum exactly in 128 bits and hands it back through depuisCourt with
 * no rounding.
 */
#include "core/decimal.hpp"

#include "core/entiers128.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace ovrelia {

namespace {

// A 128-bit value as a coefficient, whatever the size of the coefficient's limbs.
BigInt grand(U128 v) {
  // A value under 2^64 converts directly; a larger one is assembled from its two 64-bit halves by
  // shift and or.
  if (v >> 64 == 0) return BigInt(static_cast<unsigned long long>(v));
  BigInt r = static_cast<unsigned long long>(v >> 64);
  r <<= 64;
  r |= static_cast<unsigned long long>(v);
  return r;
}

// Exponents beyond this make values whose plain text no one could store or read.
constexpr std::int64_t kMaxExponent = 1'000'000;
// Powers 10^0 to 10^699 are cached; larger ones are built by multiplying cached entries.
constexpr int kCachedPowers = 700;

const std::vector<BigInt>& powersOfTen() {
  // The table is a function-local static, built once on first use and shared by every later call.
  static const std::vector<BigInt> table = [] {
    std::vector<BigInt> t(kCachedPowers);
    t[0] = 1;
    for (int i = 1; i < kCachedPowers; ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  return table;
}

BigInt pow10(std::int64_t n) {
  if (n < kCachedPowers) return powersOfTen()[static_cast<std::size_t>(n)];
  // Powers above four times the exponent limit throw the range error before any large product is
  // built.
  if (n > 4 * kMaxExponent) throw DecimalRangeError("nombre.horsLimites");
  BigInt r = powersOfTen()[kCachedPowers - 1];
  // The power is built in steps of at most 10^699: 10^1500 is 10^699 * 10^699 * 10^102.
  for (std::int64_t left = n - (kCachedPowers - 1); left > 0;) {
    std::int64_t step = std::min<std::int64_t>(left, kCachedPowers - 1);
    r *= powersOfTen()[static_cast<std::size_t>(step)];
    left -= step;
  }
  return r;
}

// Returns a cached entry when it can; otherwise it fills the caller's scratch, so the reference
// stays valid only until that scratch is reused.
const BigInt& pow10Ref(std::int64_t n, BigInt& scratch) {
  if (n < kCachedPowers) return powersOfTen()[static_cast<std::size_t>(n)];
  scratch = pow10(n);
  return scratch;
}

// Number of decimal digits of a positive integer (1 for zero).
std::int64_t digitCount(const BigInt& c) {
  if (c.is_zero()) return 1;
  if (c < 10) return 1;
  std::int64_t msb = static_cast<std::int64_t>(boost::multiprecision::msb(c));
  // The digit count is estimated from the highest set bit (30103/100000 approximates log10 2), and
  // the two loops then correct it. Example: 1000 has msb 9, so the estimate is 9*30103/100000 + 1
  // = 3, and the second loop raises it to 4 because 1000 >= 10^3.
  std::int64_t d = (msb * 30103) / 100000 + 1;
  BigInt scratch;
  while (d > 1 && c < pow10Ref(d - 1, scratch)) --d;
  while (c >= pow10Ref(d, scratch)) ++d;
  return d;
}

// halfComparison is the sign of the dropped part compared with half a unit of the last kept digit;
// an exact value is never changed.
bool shouldIncrement(RoundingMode mode, bool negative, int halfComparison, bool inexact, bool quotientOdd) {
  if (!inexact) return false;
  switch (mode) {
    case RoundingMode::Up: return true;
    case RoundingMode::Down: return false;
    case RoundingMode::Ceiling: return !negative;
    case RoundingMode::Floor: return negative;
    case RoundingMode::HalfUp: return halfComparison >= 0;
    case RoundingMode::HalfDown: return halfComparison > 0;
    // Ties go to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
    case RoundingMode::HalfEven: return halfComparison > 0 || (halfComparison == 0 && quotientOdd);
    case RoundingMode::HalfCeiling: return halfComparison > 0 || (halfComparison == 0 && !negative);
    case RoundingMode::HalfFloor: return halfComparison > 0 || (halfComparison == 0 && negative);
  }
  return false;
}

// Drops the `drop` lowest digits of `c` (drop >= 1), rounding by `mode`.
BigInt dropDigits(const BigInt& c, std::int64_t drop, bool negative, RoundingMode mode) {
  BigInt scratch;
  const BigInt& divisor = pow10Ref(drop, scratch);
  BigInt q, r;
  // Example: c 125, drop 1: q is 12 and r is 5, twice r equals the divisor, so half is 0; HalfUp
  // makes q 13, while HalfEven keeps 12 because q is even.
  boost::multiprecision::divide_qr(c, divisor, q, r);
  if (!r.is_zero()) {
    BigInt twice = r * 2;
    int half = twice < divisor ? -1 : (twice == divisor ? 0 : 1);
    if (shouldIncrement(mode, negative, half, true, bit_test(q, 0))) ++q;
  }
  return q;
}

void checkExponent(std::int64_t e) {
  // Both bounds are inclusive: an exponent of exactly plus or minus one million is accepted.
  if (e > kMaxExponent || e < -kMaxExponent) throw DecimalRangeError("nombre.horsLimites");
}

}  // namespace

const DecimalContext& DecimalContext::standard() {
  static const DecimalContext ctx{};
  return ctx;
}

Decimal::Decimal(long long value) {
  negative_ = value < 0;
  if (negative_) {
    // The value is negated after adding 1, so the most negative long long does not overflow; the
    // +1 after widening restores the magnitude 2^63.
    coefficient_ = static_cast<unsigned long long>(-(value + 1)) + 1ULL;
  } else {
    coefficient_ = static_cast<unsigned long long>(value);
  }
}

Decimal::Decimal(bool negative, BigInt coefficient, std::int64_t exponent)
    : coefficient_(std::move(coefficient)), exponent_(exponent), negative_(negative && !coefficient_.is_zero()) {
  if (coefficient_.is_zero()) exponent_ = 0;
}

Decimal Decimal::finish(bool negative, BigInt coefficient, std::int64_t exponent, const DecimalContext& ctx) {
  if (coefficient.is_zero()) return Decimal();
  BigInt scratch;
  // Below 2^128 a coefficient has at most 39 digits: nothing to round at the usual precision.
  const bool court =
      coefficient.backend().size() * sizeof(boost::multiprecision::limb_type) <= 16 && ctx.precision >= 39;
  // Only a coefficient with at least precision digits is rounded; a smaller one is kept whole.
  if (!court && coefficient >= pow10Ref(ctx.precision, scratch)) {
    // Example at precision 40: a 42-digit coefficient gives a drop of 2; the last two digits are
    // rounded away and the exponent rises by 2, so the scale is kept.
    std::int64_t drop = digitCount(coefficient) - ctx.precision;
    coefficient = dropDigits(coefficient, drop, negative, ctx.rounding);
    exponent += drop;
    // Example at precision 3: 9996 drops one digit and 999.6 rounds up to 1000, which has 4
    // digits; it becomes 100 with the exponent raised once more, still 10000 in value.
    if (coefficient == pow10Ref(ctx.precision, scratch)) {  // 999.. rounded up to 1000..
      coefficient = pow10Ref(ctx.precision - 1, scratch);
      exponent += 1;
    }
  }
  // The range is checked after rounding, because dropping digits raises the exponent.
  checkExponent(exponent);
  return Decimal(negative, std::move(coefficient), exponent);
}

Decimal Decimal::depuisCourt(bool negative, U128 coefficient, std::int64_t exponent) {
  Decimal d;
  d.fixerCourt(negative, coefficient, exponent);
  return d;
}

void Decimal::fixerCourt(bool negative, U128 coefficient, std::int64_t exponent) {
  // Zero is stored unsigned with exponent 0, the same form the private constructor gives.
  if (coefficient == 0) {
    coefficient_ = 0u;
    exponent_ = 0;
    negative_ = false;
    return;
  }
  // No rounding happens here: a coefficient below 2^128 has at most 39 digits, so only the
  // exponent range is checked.
  checkExponent(exponent);
  if (coefficient >> 64 == 0) {
    coefficient_ = static_cast<unsigned long long>(coefficient);
  } else {
    coefficient_ = grand(coefficient);
  }
  exponent_ = exponent;
  negative_ = negative;
}

// Unlike depuisCourt, the result is rounded to the context.
Decimal Decimal::fromParts(bool negative, BigInt coefficient, std::int64_t exponent, const DecimalContext& ctx) {
  return finish(negative, std::move(coefficient), exponent, ctx);
}

Decimal Decimal::parse(std::string_view text) {
  // Fast path: at most 19 digits, no exponent (what users and files write).
  {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned long long v = 0;
    int digits = 0, frac = 0;
    bool point = false, ok = true;
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (c >= '0' && c <= '9') {
        if (++digits > 19) {
          ok = false;
          break;
        }
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (point) ++frac;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        ok = false;
        break;
      }
    }
    // Text with no digit, a second point, an exponent, any other character or a 20th digit falls
    // through to parseGeneral. This path keeps trailing zeros in the coefficient: "1.50" gives 150
    // with exponent -2.
    if (ok && digits > 0) return Decimal(negative, BigInt(v), -frac);
  }
  return parseGeneral(text);
}

Decimal Decimal::parseGeneral(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  digits.reserve(n);
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') digits.push_back(text[i++]), ++intDigits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') digits.push_back(text[i++]), ++fracDigits;
  }
  // A lone sign or a lone point has no digit and is refused.
  if (intDigits + fracDigits == 0) throw DecimalSyntaxError();
  std::int64_t exponent = -static_cast<std::int64_t>(fracDigits);
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
    // An "e" with nothing after it throws here; a non-digit after the exponent's sign is caught by
    // the trailing-text check below.
    if (i == n) throw DecimalSyntaxError();
    std::int64_t e = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      e = e * 10 + (text[i++] - '0');
      // The check runs on each digit, so a long exponent cannot overflow the 64-bit accumulator.
      if (e > 4 * kMaxExponent) throw DecimalRangeError("nombre.horsLimites");
    }
    exponent += expNegative ? -e : e;
  }
  if (i != n) throw DecimalSyntaxError();

  // Leading zeros carry no value; trailing zeros move into the exponent.
  std::size_t first = digits.find_first_not_of('0');
  // Digits that are all zeros give plain zero whatever the sign or exponent: "-0.00e5" is 0.
  if (first == std::string::npos) return Decimal();
  std::size_t last = digits.find_last_not_of('0');
  // Example: "1200.0" has digits 12000 and exponent -1; the last non-zero digit is at index 1, so
  // three zeros move into the exponent, giving 12 with exponent 2.
  exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
  std::string_view significant(digits.data() + first, last - first + 1);
  // The range check runs after the trailing-zero shift, so it applies to the exponent that is
  // actually stored.
  checkExponent(exponent);

  BigInt coefficient;
  if (significant.size() <= 19) {
    unsigned long long v = 0;
    for (char ch : significant) v = v * 10 + static_cast<unsigned>(ch - '0');
    coefficient = v;
  } else {
    // Read in chunks of 19 digits to keep the big-integer work small.
    std::size_t pos = 0;
    while (pos < significant.size()) {
      std::size_t len = std::min<std::size_t>(19, significant.size() - pos);
      unsigned long long chunk = 0;
      for (std::size_t k = 0; k < len; ++k) chunk = chunk * 10 + static_cast<unsigned>(significant[pos + k] - '0');
      // Each chunk appends up to 19 digits: the coefficient is multiplied by 10^len, then the
      // chunk is added.
      coefficient = coefficient * powersOfTen()[len] + chunk;
      pos += len;
    }
  }
  return Decimal(negative, std::move(coefficient), exponent);
}

std::string Decimal::toString() const {
  if (isZero()) return "0";
  std::string digits;
  // A coefficient under 2^64 is printed through to_chars, which avoids big-integer string
  // conversion.
  if (coefficient_ <= std::numeric_limits<unsigned long long>::max()) {
    char buf[24];
    auto fin = std::to_chars(buf, buf + sizeof buf, coefficient_.convert_to<unsigned long long>()).ptr;
    digits.assign(buf, fin);
  } else {
    digits = coefficient_.str();
  }
  // Trailing zeros of the coefficient are not printed after the point.
  std::int64_t exponent = exponent_;
  // Example: 1500 with exponent -3 becomes 15 with exponent -1 and prints as 1.5; an exponent of 0
  // or more keeps every digit.
  while (exponent < 0 && digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  std::string out;
  if (negative_) out.push_back('-');
  if (exponent >= 0) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent), '0');
  } else {
    // Digits before the point. Zero or less means the value is below 1: 5 with exponent -3 gives
    // pointPos -2 and prints as 0.005.
    std::int64_t pointPos = static_cast<std::int64_t>(digits.size()) + exponent;
    if (pointPos > 0) {
      out.append(digits, 0, static_cast<std::size_t>(pointPos));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(pointPos), std::string::npos);
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-pointPos), '0');
      out += digits;
    }
  }
  return out;
}

// Example: 12345 with exponent -2 (123.45) gives -2 + 5 - 1 = 2.
std::int64_t Decimal::adjustedExponent() const { return exponent_ + digitCount(coefficient_) - 1; }

namespace {
// Every power of ten from 10^0 to 10^18, all those that fit in 64 bits.
constexpr unsigned long long kPuissances64[19] = {1ULL,
                                                  10ULL,
                                                  100ULL,
                                                  1000ULL,
                                                  10000ULL,
                                                  100000ULL,
                                                  1000000ULL,
                                                  10000000ULL,
                                                  100000000ULL,
                                                  1000000000ULL,
                                                  10000000000ULL,
                                                  100000000000ULL,
                                                  1000000000000ULL,
                                                  10000000000000ULL,
                                                  100000000000000ULL,
                                                  1000000000000000ULL,
                                                  10000000000000000ULL,
                                                  100000000000000000ULL,
                                                  1000000000000000000ULL};
bool tientEn64(const BigInt& c) { return c <= std::numeric_limits<unsigned long long>::max(); }
}  // namespace

Decimal Decimal::add(const Decimal& a, const Decimal& b, const DecimalContext& ctx) {
  // Adding zero still rounds the other operand to the context, like any other result.
  if (b.isZero()) return finish(a.negative_, a.coefficient_, a.exponent_, ctx);
  if (a.isZero()) return finish(b.negative_, b.coefficient_, b.exponent_, ctx);
  // Quantities are short: add exactly in 128 bits, then round once as below.
  if (tientEn64(a.coefficient_) && tientEn64(b.coefficient_)) {
    // Both operands are aligned on the smaller exponent. With gaps of at most 18, each scaled
    // coefficient stays under 2^124, so neither the sum nor the difference can overflow 128 bits.
    std::int64_t e = std::min(a.exponent_, b.exponent_);
    std::int64_t da = a.exponent_ - e, db = b.exponent_ - e;
    if (da <= 18 && db <= 18) {
      U128 ca = produit64(a.coefficient_.convert_to<unsigned long long>(), kPuissances64[da]);
      U128 cb = produit64(b.coefficient_.convert_to<unsigned long long>(), kPuissances64[db]);
      if (a.negative_ == b.negative_) return finish(a.negative_, grand(ca + cb), e, ctx);
      if (ca >= cb) return finish(a.negative_, grand(ca - cb), e, ctx);
      return finish(b.negative_, grand(cb - ca), e, ctx);
    }
  }
  if (a.exponent_ != b.exponent_) {
    std::int64_t adjA = a.adjustedExponent(), adjB = b.adjustedExponent();
    const Decimal& big = adjA >= adjB ? a : b;
    const Decimal& small = adjA >= adjB ? b : a;
    std::int64_t adjBig = std::max(adjA, adjB), adjSmall = std::min(adjA, adjB);
    // An operand far below the result's last digit only matters as a sticky
    // non-zero tail: replace it by one unit below every digit that can be kept.
    if (adjSmall < adjBig - ctx.precision - 2) {
      // Example at precision 40: for 1 + 10^-50, adjBig is 0 and adjSmall is -50, below -42, so
      // the small operand becomes 10^-43. The sum 10^43+1 with exponent -43 rounds half up to 1,
      // and with Up to the next value above 1, just as the exact sum would.
      std::int64_t stickyExponent = std::min(big.exponent_ - 1, adjBig - ctx.precision - 3);
      return addAligned(big, Decimal(small.negative_, BigInt(1), stickyExponent), ctx);
    }
  }
  return addAligned(a, b, ctx);
}

bool SommeCourte::ajouter(const Decimal& terme) {
  if (terme.isZero()) return true;  // x + 0 is x
  // A coefficient of 64 bits or more is refused before any field changes.
  if (!tientEn64(terme.coefficient_)) return false;
  const U128 c = terme.coefficient_.convert_to<unsigned long long>();
  // The total of magnitudes stays zero until the first non-zero term, since zero terms return
  // early and the total only grows. zero_ cannot serve here: a sum that cancelled to zero still
  // has a non-zero total.
  if (magnitudesHaut_ == 0 && magnitudesBas_ == 0) {  // the first term: 0 + x is x, as written
    zero_ = false;
    negatif_ = terme.negative_;
    haut_ = magnitudesHaut_ = 0;
    bas_ = magnitudesBas_ = static_cast<std::uint64_t>(c);
    exposant_ = terme.exponent_;
    return true;
  }
  // The sum and the total of magnitudes are both rescaled to the smaller exponent, like the term.
  const std::int64_t e = std::min(exposant_, terme.exponent_);
  const std::int64_t ds = exposant_ - e, dt = terme.exponent_ - e;
  U128 m = (static_cast<U128>(magnitudesHaut_) << 64) | magnitudesBas_;
  // 10^18 < 2^60: magnitudes under 2^67 scaled stay under 2^127, and so
  // does the sum, which they bound.
  if (ds > 18 || dt > 18 || (ds > 0 && (m >> 67) != 0)) return false;
  U128 s = (static_cast<U128>(haut_) << 64) | bas_;
  if (ds > 0) {
    s = produitParU64(s, kPuissances64[ds]);
    m = produitParU64(m, kPuissances64[ds]);
  }
  const U128 t = produit64(static_cast<std::uint64_t>(c), kPuissances64[dt]);  // under 2^124
  m += t;
  // The total of magnitudes bounds the absolute sum, so checking the total alone keeps s under
  // 2^127. Every false return comes before a field changes, so the caller can fall back with the
  // state intact.
  if ((m >> 127) != 0) return false;
  if (negatif_ == terme.negative_) {
    s += t;
  } else if (s >= t) {
    s -= t;
  } else {
    // When the term outweighs the sum, the difference is taken the other way round and the sign
    // follows the term.
    s = t - s;
    negatif_ = terme.negative_;
  }
  // A cancelled sum is recorded here so that valeur returns an unsigned zero.
  zero_ = s == 0;
  haut_ = static_cast<std::uint64_t>(s >> 64);
  bas_ = static_cast<std::uint64_t>(s);
  magnitudesHaut_ = static_cast<std::uint64_t>(m >> 64);
  magnitudesBas_ = static_cast<std::uint64_t>(m);
  exposant_ = e;
  return true;
}

Decimal SommeCourte::valeur() const {
  if (zero_) return Decimal();
  // No rounding: the sum stays under 2^127, which depuisCourt accepts as it is.
  return Decimal::depuisCourt(negatif_, (static_cast<U128>(haut_) << 64) | bas_, exposant_);
}

Decimal Decimal::addAligned(const Decimal& a, const Decimal& b, const DecimalContext& ctx) {
  // The product for ca is built before scratch is reused for cb's power of ten.
  std::int64_t exponent = std::min(a.exponent_, b.exponent_);
  BigInt scratch;
  BigInt ca =
      a.exponent_ > exponent ? BigInt(a.coefficient_ * pow10Ref(a.exponent_ - exponent, scratch)) : a.coefficient_;
  BigInt cb =
      b.exponent_ > exponent ? BigInt(b.coefficient_ * pow10Ref(b.exponent_ - exponent, scratch)) : b.coefficient_;
  if (a.negative_ == b.negative_) return finish(a.negative_, ca + cb, exponent, ctx);
  if (ca >= cb) return finish(a.negative_, ca - cb, exponent, ctx);
  return finish(b.negative_, cb - ca, exponent, ctx);
}

Decimal Decimal::sub(const Decimal& a, const Decimal& b, const DecimalContext& ctx) { return add(a, -b, ctx); }

// Two coefficients under 2^64 multiply exactly into 128 bits; finish rounds the result to the
// context on both paths.
Decimal Decimal::mul(const Decimal& a, const Decimal& b, const DecimalContext& ctx) {
  if (tientEn64(a.coefficient_) && tientEn64(b.coefficient_)) {
    U128 p =
        produit64(a.coefficient_.convert_to<unsigned long long>(), b.coefficient_.convert_to<unsigned long long>());
    return finish(a.negative_ != b.negative_, grand(p), a.exponent_ + b.exponent_, ctx);
  }
  return finish(a.negative_ != b.negative_, a.coefficient_ * b.coefficient_, a.exponent_ + b.exponent_, ctx);
}

// Both coefficients under 2^64: long division producing 19 digits at a time
// in 128 bits, stopping as soon as the remainder is zero (an exact quotient
// then needs no zeros shed) or enough digits are known for the rounding.
Decimal Decimal::divCourte(const Decimal& a, const Decimal& b, const DecimalContext& ctx) {
  const unsigned long long diviseur = b.coefficient_.convert_to<unsigned long long>();
  const unsigned long long dividende = a.coefficient_.convert_to<unsigned long long>();
  constexpr unsigned long long k1e19 = 10'000'000'000'000'000'000ULL;
  unsigned long long reste = dividende % diviseur;
  BigInt quotient = dividende / diviseur;
  std::int64_t exponent = a.exponent_ - b.exponent_;
  // Leading zeros are not counted: chiffres stays 0 while the quotient is 0.
  std::int64_t chiffres = quotient.is_zero() ? 0 : digitCount(quotient);
  // The loop stops at precision+1 digits or at a zero remainder. Example, 1/3 at precision 40:
  // each pass adds 19 threes (19, 38, then 57 digits), the loop ends at 57, a sticky 1 is
  // appended, and finish rounds to 40 digits.
  while (reste != 0 && chiffres < ctx.precision + 1) {
    U128 t = produit64(reste, k1e19);
    auto morceau = static_cast<unsigned long long>(t / diviseur);
    reste = static_cast<unsigned long long>(t % diviseur);
    int pas = 19;
    // A chunk that ends the division exactly loses its trailing zeros: 1/8 gives the chunk
    // 1250000000000000000, cut to 125 with pas 3, so the result is 125 with exponent -3.
    if (reste == 0) {
      while (morceau % 10 == 0) morceau /= 10, --pas;  // morceau > 0 since t > 0
    }
    quotient *= pas == 19 ? k1e19 : kPuissances64[pas];
    quotient += morceau;
    exponent -= pas;
    // After a zero quotient the digits are counted afresh, because a chunk's leading zeros are not
    // significant; 1/300 gives a first chunk of 17 digits.
    chiffres = chiffres == 0 ? (quotient.is_zero() ? 0 : digitCount(quotient)) : chiffres + pas;
  }
  if (reste != 0) {  // a final sticky digit for the rounding
    // The appended 1 stands for the non-zero remainder. It sits below every kept digit, so it only
    // breaks ties and makes directed modes round away from an exact value.
    quotient = quotient * 10 + 1;
    exponent -= 1;
  }
  return finish(a.negative_ != b.negative_, std::move(quotient), exponent, ctx);
}

Decimal Decimal::div(const Decimal& a, const Decimal& b, const DecimalContext& ctx) {
  // Division by zero throws even when the dividend is zero.
  if (b.isZero()) throw DecimalRangeError("formule.divisionParZero");
  if (a.isZero()) return Decimal();
  if (tientEn64(a.coefficient_) && tientEn64(b.coefficient_)) return divCourte(a, b, ctx);
  // Scale the dividend so the quotient has at least precision + 1 digits; a
  // non-zero remainder becomes a final sticky digit for the rounding.
  std::int64_t shift = ctx.precision + 1 + digitCount(b.coefficient_) - digitCount(a.coefficient_);
  if (shift < 0) shift = 0;
  BigInt q, r;
  BigInt scratch;
  boost::multiprecision::divide_qr(BigInt(a.coefficient_ * pow10Ref(shift, scratch)), b.coefficient_, q, r);
  std::int64_t exponent = a.exponent_ - b.exponent_ - shift;
  if (!r.is_zero()) {
    q = q * 10 + 1;
    exponent -= 1;
  } else {
    // Exact quotient: shed the zeros the scaling added.
    // By large steps first: one digit at a time costs two big divisions per zero.
    for (std::int64_t pas : {32, 16, 8, 4, 2, 1}) {
      // Only zeros after the point are shed: a step stops before the exponent would turn positive,
      // and a non-zero remainder passes on to the next, smaller step.
      while (exponent <= -pas) {
        BigInt qq, rr;
        boost::multiprecision::divide_qr(q, powersOfTen()[static_cast<std::size_t>(pas)], qq, rr);
        if (!rr.is_zero()) break;
        q = std::move(qq);
        exponent += pas;
      }
    }
  }
  return finish(a.negative_ != b.negative_, std::move(q), exponent, ctx);
}

// Built through the private constructor, so negating zero keeps it unsigned; sub relies on this
// negation.
Decimal Decimal::operator-() const { return Decimal(!negative_, coefficient_, exponent_); }

Decimal Decimal::abs() const { return Decimal(false, coefficient_, exponent_); }

Decimal Decimal::roundToPlaces(long long places, RoundingMode mode) const {
  // Example: 1.2345 (12345, exponent -4) to 2 places gives a drop of 2 and, half up, 123 with
  // exponent -2, that is 1.23. A drop of zero or less means no digit lies past the position.
  std::int64_t drop = -static_cast<std::int64_t>(places) - exponent_;
  if (drop <= 0 || isZero()) return *this;
  if (drop > digitCount(coefficient_) + 1) {
    // Every digit is below the rounding position: the value is below half a unit.
    BigInt one = shouldIncrement(mode, negative_, -1, true, false) ? BigInt(1) : BigInt(0);
    // The result is 0 or one unit at the rounding position, with the value's sign; a zero result
    // loses its sign in the constructor.
    return Decimal(negative_, std::move(one), -static_cast<std::int64_t>(places));
  }
  return Decimal(negative_, dropDigits(coefficient_, drop, negative_, mode), exponent_ + drop);
}

bool Decimal::tientDansLaPrecision() const {
  BigInt scratch;
  // The coefficient is compared with 10^precision of the standard context, whatever the exponent.
  return coefficient_ < pow10Ref(DecimalContext::standard().precision, scratch);
}

Decimal Decimal::ceil() const { return roundToPlaces(0, RoundingMode::Ceiling); }
Decimal Decimal::floor() const { return roundToPlaces(0, RoundingMode::Floor); }
Decimal Decimal::trunc() const { return roundToPlaces(0, RoundingMode::Down); }

Decimal Decimal::rounded(const DecimalContext& ctx) const { return finish(negative_, coefficient_, exponent_, ctx); }

bool Decimal::isInteger() const {
  if (exponent_ >= 0 || isZero()) return true;
  // More fractional places than digits means a non-zero value below 1, which is never an integer.
  if (-exponent_ >= digitCount(coefficient_) + 1) return false;
  // Otherwise the last -exponent digits of the coefficient are the fraction and must all be zero:
  // 150 with exponent -1 is the integer 15.
  return BigInt(coefficient_ % pow10(-exponent_)).is_zero();
}

BigInt Decimal::integerPart() const {
  if (exponent_ >= 0) {
    BigInt v = coefficient_ * pow10(exponent_);
    return negative_ ? BigInt(-v) : v;
  }
  // More fractional places than digits means a value below 1, whose integral part is 0.
  if (-exponent_ > digitCount(coefficient_)) return 0;
  // Integer division truncates the magnitude towards zero; the sign is applied afterwards.
  BigInt v = coefficient_ / pow10(-exponent_);
  return negative_ ? BigInt(-v) : v;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  int sa = a.sign(), sb = b.sign();
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::strong_ordering::equal;
  // Adjusted exponents compare magnitudes without aligning: a higher position of the leading digit
  // means a larger absolute value, whatever trailing zeros the coefficients hold.
  std::int64_t adjA = a.adjustedExponent(), adjB = b.adjustedExponent();
  std::strong_ordering magnitude = std::strong_ordering::equal;
  if (adjA != adjB) {
    magnitude = adjA <=> adjB;
  } else {
    // With the same leading position, both coefficients are aligned on the smaller exponent and
    // compared as integers.
    std::int64_t e = std::min(a.exponent_, b.exponent_);
    BigInt ca = a.coefficient_ * pow10(a.exponent_ - e);
    BigInt cb = b.coefficient_ * pow10(b.exponent_ - e);
    magnitude =
        ca < cb ? std::strong_ordering::less : (ca == cb ? std::strong_ordering::equal : std::strong_ordering::greater);
  }
  if (sa > 0) return magnitude;
  // For negative values the order of magnitudes is reversed: -5 < -3 because 5 > 3.
  return 0 <=> magnitude;
}

}  // namespace ovrelia

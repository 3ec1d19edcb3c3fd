#include "core/formule_courte.hpp"

#include "core/entiers128.hpp"
#include "core/nombres.hpp"

#include <cstdint>

namespace ovrelia {
namespace {

// Magnitudes stay under 2^127 (39 digits): the decimal context keeps 40, so
// none of these exact results would have been rounded.
constexpr U128 kLimite = U128(1) << 127;
constexpr int kExposantMax = 1000;  // far inside the decimal range; beyond, the general path decides
constexpr int kProfondeurMax = 64;  // deeper nesting goes to the general evaluator, built for it

struct Court {
  bool negatif = false;
  U128 coefficient = 0;  // value = (-1)^negatif x coefficient x 10^exposant
  int exposant = 0;
  // A quotient without a finite expansion, rounded by the decimal division
  // (held by the reader): the formula's last operation, as in "a x b / 3".
  // Nothing but a sign or parentheses may follow it here.
  bool arrondi = false;
};

Decimal enDecimal(const Court& v) { return Decimal::depuisCourt(v.negatif, v.coefficient, v.exposant); }

bool multiplierPar(U128& c, U128 facteur) {
  if (c == 0 || facteur == 0) {
    c = 0;
    return true;
  }
  if (c > (kLimite - 1) / facteur) return false;
  c *= facteur;
  return true;
}

bool multiplierParDixPuissance(U128& c, int n) {
  for (; n > 0; --n) {
    constexpr U128 kMax = (kLimite - 1) / 10;
    if (c > kMax) return false;
    c *= 10;
  }
  return true;
}

bool additionner(Court& a, Court b, bool soustraire) {
  if (soustraire) b.negatif = !b.negatif;
  if (a.exposant > b.exposant) {
    if (!multiplierParDixPuissance(a.coefficient, a.exposant - b.exposant)) return false;
    a.exposant = b.exposant;
  } else if (b.exposant > a.exposant) {
    if (!multiplierParDixPuissance(b.coefficient, b.exposant - a.exposant)) return false;
  }
  if (a.negatif == b.negatif) {
    a.coefficient += b.coefficient;  // both under 2^127: no wrap
    if (a.coefficient >= kLimite) return false;
  } else if (a.coefficient >= b.coefficient) {
    a.coefficient -= b.coefficient;
  } else {
    a.coefficient = b.coefficient - a.coefficient;
    a.negatif = b.negatif;
  }
  if (a.coefficient == 0) a.negatif = false;
  return true;
}

bool multiplier(Court& a, const Court& b) {
  const bool courts = (a.coefficient >> 64) == 0 && (b.coefficient >> 64) == 0;
  if (courts) {
    // Two 64-bit factors: exact in 128 bits.
    a.coefficient = produit64(static_cast<std::uint64_t>(a.coefficient), static_cast<std::uint64_t>(b.coefficient));
    if (a.coefficient >= kLimite) return false;
  } else if (!multiplierPar(a.coefficient, b.coefficient)) {
    return false;
  }
  a.exposant += b.exposant;
  a.negatif = a.coefficient != 0 && a.negatif != b.negatif;
  return a.exposant >= -kExposantMax && a.exposant <= kExposantMax;
}

// Exact quotients: with b = 2^x 5^y m (m prime to 10), a / b has a finite
// decimal expansion exactly when m divides a, and then
// a / b = (a / m) x 2^(k-x) x 5^(k-y) / 10^k with k = max(x, y).
// False for a zero divisor (the general evaluator reports it), an expansion
// too long, or none (`sansFin` then tells the caller to round).
bool diviser(Court& a, const Court& b, bool& sansFin) {
  sansFin = false;
  if (b.coefficient == 0) return false;
  U128 m = b.coefficient;
  int x = 0, y = 0;
  while ((m & 1) == 0) m >>= 1, ++x;
  if ((m >> 64) == 0) {
    std::uint64_t m64 = static_cast<std::uint64_t>(m);
    while (m64 % 5 == 0) m64 /= 5, ++y;
    m = m64;
  } else {
    while (m % 5 == 0) m /= 5, ++y;
  }
  if (m != 1) {
    if ((a.coefficient >> 64) == 0 && (m >> 64) == 0) {
      const auto a64 = static_cast<std::uint64_t>(a.coefficient), m64 = static_cast<std::uint64_t>(m);
      if (a64 % m64 != 0) return !(sansFin = true);
      a.coefficient = a64 / m64;
    } else {
      if (a.coefficient % m != 0) return !(sansFin = true);
      a.coefficient /= m;
    }
  }
  const int k = x > y ? x : y;
  for (int i = x; i < k; ++i) {
    if (a.coefficient >= (kLimite >> 1)) return false;
    a.coefficient <<= 1;
  }
  for (int i = y; i < k; ++i) {
    if (!multiplierPar(a.coefficient, 5)) return false;
  }
  a.exposant = a.exposant - b.exposant - k;
  a.negatif = a.coefficient != 0 && a.negatif != b.negatif;
  return a.exposant >= -kExposantMax && a.exposant <= kExposantMax;
}

// A recursive descent over the grammar of the general evaluator:
//   expression := term (("+"|"-") term)*
//   term       := factor (("*"|"/") factor)*
//   factor     := "-" factor | "+" factor | "(" expression ")" | number
// Anything it does not read (other characters, Unicode spaces, long numbers,
// errors) makes it give up.
class Lecteur {
 public:
  explicit Lecteur(std::string_view f) : f_(f) {}

  bool formule(Court& v) {
    if (regarder() == '=') pos_ += 1;
    return expression(v) && regarder() == kFin;
  }

  // The rounded quotient of a value read with `arrondi`.
  Decimal& arrondi() { return *arrondi_; }

 private:
  static constexpr char kFin = '\0';
  static constexpr char kAutre = '?';

  // The next operator, kFin at the end, kAutre for a number or anything else;
  // white space skipped. `largeur_` is the operator's length in bytes.
  char regarder() {
    while (pos_ < f_.size()) {
      const char c = f_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') break;
      ++pos_;
    }
    largeur_ = 1;
    if (pos_ == f_.size()) return kFin;
    const char c = f_[pos_];
    if (static_cast<unsigned char>(c) < 0x80) {
      switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '(':
        case ')':
        case '=': return c;
        case 'x':
        case 'X': return '*';
        default: return kAutre;
      }
    }
    const std::string_view reste = f_.substr(pos_);
    largeur_ = 2;
    if (reste.starts_with("\xC3\x97")) return '*';  // ×
    if (reste.starts_with("\xC3\xB7")) return '/';  // ÷
    largeur_ = 3;
    if (reste.starts_with("\xE2\x88\x92")) return '-';  // − (minus sign)
    return kAutre;
  }

  bool expression(Court& v) {
    if (!terme(v)) return false;
    for (;;) {
      const char op = regarder();
      if (op != '+' && op != '-') return true;
      pos_ += largeur_;
      Court droite;
      if (v.arrondi || !terme(droite) || droite.arrondi || !additionner(v, droite, op == '-')) return false;
    }
  }

  bool terme(Court& v) {
    if (!facteur(v)) return false;
    for (;;) {
      const char op = regarder();
      if (op != '*' && op != '/') return true;
      pos_ += largeur_;
      Court droite;
      if (v.arrondi || !facteur(droite) || droite.arrondi) return false;
      if (op == '*') {
        if (!multiplier(v, droite)) return false;
        continue;
      }
      const Court dividende = v;
      bool sansFin = false;
      if (diviser(v, droite, sansFin)) continue;
      if (!sansFin) return false;
      arrondi_ = enDecimal(dividende) / enDecimal(droite);
      v.arrondi = true;
    }
  }

  bool facteur(Court& v) {
    if (++profondeur_ > kProfondeurMax) return false;
    bool ok = false;
    const char op = regarder();
    if (op == '-' || op == '+') {
      pos_ += largeur_;
      ok = facteur(v);
      if (ok && op == '-' && v.arrondi) arrondi_ = -*arrondi_;
      else if (ok && op == '-' && v.coefficient != 0) v.negatif = !v.negatif;
    } else if (op == '(') {
      pos_ += 1;
      ok = expression(v) && regarder() == ')';
      if (ok) pos_ += 1;
    } else if (op == kAutre) {
      ok = nombre(v);
    }
    --profondeur_;
    return ok;
  }

  // A run of digits, commas and points, read as a typed number is: at most
  // one separator and 19 digits.
  bool nombre(Court& v) {
    const std::size_t debut = pos_;
    while (pos_ < f_.size() && ((f_[pos_] >= '0' && f_[pos_] <= '9') || f_[pos_] == '.' || f_[pos_] == ',')) ++pos_;
    auto n = lireNombreCourt(f_.substr(debut, pos_ - debut));
    if (!n) return false;
    v = Court{false, n->coefficient, -n->decimales};
    return true;
  }

  std::string_view f_;
  std::optional<Decimal> arrondi_;
  std::size_t pos_ = 0;
  std::size_t largeur_ = 1;
  int profondeur_ = 0;
};

}  // namespace

std::optional<Decimal> evaluerFormuleCourte(std::string_view formule) {
  Decimal valeur;
  if (!evaluerFormuleCourteDans(formule, valeur)) return std::nullopt;
  return valeur;
}

bool evaluerFormuleCourteDans(std::string_view formule, Decimal& sortie, bool moinsValeurAbsolue) {
  Court v;
  Lecteur lecteur(formule);
  if (!lecteur.formule(v)) return false;
  if (v.arrondi) {
    Decimal& arrondi = lecteur.arrondi();
    sortie = moinsValeurAbsolue ? -arrondi.abs() : std::move(arrondi);
  } else {
    sortie.fixerCourt(moinsValeurAbsolue || v.negatif, v.coefficient, v.exposant);
  }
  return true;
}

}  // namespace ovrelia

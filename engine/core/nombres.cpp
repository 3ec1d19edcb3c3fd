/*
 * Reads decimal numbers from text, in the strict form the engine writes and in the looser form
 * users type, and rounds them. lireNombreSaisi turns a comma into a point and reports failure in a
 * field; nombreSaisi, pourcentage and ecartPourcent build on it and throw. lireNombreCourt and
 * produitCourt read short factors as integers with a decimal exponent, so a product is built
 * without Decimal arithmetic.
 */
#include "core/nombres.hpp"

#include "core/calc_error.hpp"
#include "core/entiers128.hpp"
#include "core/texte.hpp"

namespace ovrelia {

std::string_view trimmed(std::string_view text) { return trimSpaces(text); }

Decimal decimalStrict(std::string_view text) {
  std::string_view t = trimmed(text);
  if (t.empty()) throw CalcError("nombre.decimalVide", {});
  try {
    return Decimal::parse(t);
  } catch (const DecimalSyntaxError&) {
  } catch (const DecimalRangeError&) {
  }
  // Syntax and range failures both become decimalInvalide, quoting the untrimmed text; other
  // exceptions pass through.
  throw CalcError("nombre.decimalInvalide", {{"valeur", std::string(text)}});
}

namespace {

// An optional minus, then digits with an optional point and optional digits,
// or a point followed by digits.
bool isPlainDecimal(std::string_view s) {
  // "-.5" and "5." pass; ".", "-", "+1" and "1e3" do not.
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t before = 0, after = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++before;
  bool point = i < s.size() && s[i] == '.';
  if (point) {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++after;
  }
  if (i != s.size()) return false;
  return before > 0 || after > 0;
}

}  // namespace

NombreLu lireNombreSaisi(std::string_view text) {
  NombreLu lu;
  std::string_view t = trimmed(text);
  // Blank text leaves both fields empty: absent, not an error.
  if (t.empty()) return lu;
  // Only the first comma becomes a point, so "1,2,3" turns into "1.2,3" and is refused. The two
  // messages below are the wordings of nombre.invalide and nombre.decimalInvalide, which decoder
  // reads back to their codes.
  avecPointDecimal(t, [&](std::string_view s) {
    if (!isPlainDecimal(s)) {
      lu.erreur = "Nombre invalide : " + std::string(text);
      return;
    }
    try {
      lu.valeur = Decimal::parse(s);
      return;
    } catch (const DecimalSyntaxError&) {
    } catch (const DecimalRangeError&) {
    }
    lu.erreur = "Valeur décimale invalide : " + std::string(s);
  });
  return lu;
}

std::optional<Decimal> nombreSaisi(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  NombreLu lu = lireNombreSaisi(*text);
  if (!lu.erreur.empty()) throw CalcError(lu.erreur);
  return std::move(lu.valeur);
}

std::optional<NombreCourt> lireNombreCourt(std::string_view t) {
  NombreCourt n;
  // At most 19 digits keep the coefficient under 10^19, below 2^64. "-12,50" reads as negative,
  // 1250, 2 decimals; leading zeros count as digits, and "." alone has no digit and is refused.
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') n.negatif = true, ++i;
  int chiffres = 0;
  bool separateur = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      if (++chiffres > 19) return std::nullopt;
      n.coefficient = n.coefficient * 10 + static_cast<unsigned>(c - '0');
      if (separateur) ++n.decimales;
    } else if ((c == ',' || c == '.') && !separateur) {
      separateur = true;
    } else {
      return std::nullopt;
    }
  }
  if (chiffres == 0) return std::nullopt;
  return n;
}

std::optional<ProduitCourt> produitCourt(const std::string_view* facteurs, std::size_t nombre) {
  // Starts from 1 x 10^0, so no factors give 1. "2,5" times "-4": coefficient 25 x 4 = 100,
  // exponent -1, negative, that is -10.0.
  ProduitCourt p;
  for (std::size_t k = 0; k < nombre; ++k) {
    auto n = lireNombreCourt(facteurs[k]);
    if (!n) return std::nullopt;
    // Under 2^64 times a 64-bit factor always fits; a larger product is rare
    // enough to leave to the general path (and a 128-bit division is costly).
    if (static_cast<std::uint64_t>(p.coefficient >> 64) != 0 && n->coefficient > 1) return std::nullopt;
    p.coefficient = produitParU64(p.coefficient, n->coefficient);
    p.negatif = p.negatif != n->negatif;
    p.exposant -= n->decimales;
  }
  return p;
}

std::optional<Decimal> produitSaisiCourt(const std::string_view* facteurs, std::size_t nombre) {
  auto p = produitCourt(facteurs, nombre);
  if (!p) return std::nullopt;
  return Decimal::depuisCourt(p->negatif, p->coefficient, p->exposant);
}

Decimal arrondirDecimales(const Decimal& valeur, long long decimales) {
  if (decimales < 0) throw CalcError("nombre.decimalesInvalides", {{"valeur", std::to_string(decimales)}});
  return valeur.roundToPlaces(decimales, RoundingMode::HalfUp);
}

Decimal arrondirDecimales(const Decimal& valeur, std::string_view decimales) {
  Decimal d;
  try {
    d = Decimal::parse(trimmed(decimales));
  } catch (const std::exception&) {
    throw CalcError("nombre.decimalesInvalides", {{"valeur", std::string(decimales)}});
  }
  // Only a whole number from 0 to 1 000 000 is accepted, so the conversion to long long always
  // fits.
  if (d.isNegative() || !d.isInteger() || d > Decimal(1'000'000)) {
    throw CalcError("nombre.decimalesInvalides", {{"valeur", std::string(decimales)}});
  }
  return arrondirDecimales(valeur, std::stoll(d.toString()));
}

namespace {

// k for a step written 10^k plainly ("1", "100", "0.01", "0.10"); none otherwise.
std::optional<long long> puissanceDeDix(std::string_view pas) {
  // A leading 1 and zeros, then at most a point and zeros: "100" gives 2, "1.00" gives 0, "10.5"
  // none.
  if (pas.starts_with("1")) {
    std::size_t zeros = 1;
    while (zeros < pas.size() && pas[zeros] == '0') ++zeros;
    std::string_view reste = pas.substr(zeros);
    if (!reste.empty() && (reste.front() != '.' || reste.find_first_not_of('0', 1) != std::string_view::npos)) {
      return std::nullopt;
    }
    return static_cast<long long>(zeros) - 1;
  }
  // Zero, point, zeros, a single 1, then zeros only: "0.01" has its 1 at index 3 and gives -2,
  // "0.10" gives -1.
  if (!pas.starts_with("0.")) return std::nullopt;
  std::size_t un = pas.find_first_not_of('0', 2);
  if (un == std::string_view::npos || pas[un] != '1') return std::nullopt;
  if (pas.find_first_not_of('0', un + 1) != std::string_view::npos) return std::nullopt;
  return -static_cast<long long>(un - 1);
}

}  // namespace

Decimal arrondirAuPas(const Decimal& valeur, const ReglageArrondi& reglage) {
  // A power of ten (the usual step, 1 franc): valeur / pas is then exact, as
  // long as valeur has no more digits than the precision, and the rounding of
  // the quotient to a whole number is the rounding of valeur to that place.
  if (auto k = puissanceDeDix(trimmed(reglage.pas)); k && valeur.tientDansLaPrecision()) {
    // Step 100 rounds to -2 places, the hundreds; any sens other than "superieur" rounds half up.
    return valeur.roundToPlaces(-*k, reglage.sens == "superieur" ? RoundingMode::Ceiling : RoundingMode::HalfUp);
  }
  Decimal pas = decimalStrict(reglage.pas);
  if (pas.sign() <= 0) throw CalcError("nombre.pasArrondi", {});
  Decimal q = valeur / pas;
  // For step 0.05 and 1.23, q = 24.6 rounds to 25, and the result is 1.25.
  q = reglage.sens == "superieur" ? q.ceil() : q.roundToPlaces(0, RoundingMode::HalfUp);
  return q * pas;
}

std::optional<Decimal> pourcentage(std::optional<std::string_view> texte) {
  auto v = nombreSaisi(texte);
  if (!v) return std::nullopt;
  return *v / Decimal(100);
}

std::optional<Decimal> ecartPourcent(std::optional<std::string_view> nouveau,
                                     std::optional<std::string_view> reference) {
  auto n = nombreSaisi(nouveau);
  auto r = nombreSaisi(reference);
  // Both are read first, so an invalid text throws even when the other is blank. 110 against 100
  // gives 10.
  if (!n || !r || r->isZero()) return std::nullopt;
  return (*n - *r) / *r * Decimal(100);
}

}  // namespace ovrelia

#include "core/nombres.hpp"

#include "core/calc_error.hpp"
#include "core/texte.hpp"

namespace ovrelia {

std::string_view trimmed(std::string_view text) { return trimSpaces(text); }

Decimal decimalStrict(std::string_view text) {
  std::string_view t = trimmed(text);
  if (t.empty()) throw CalcError("Valeur décimale vide");
  try {
    return Decimal::parse(t);
  } catch (const DecimalSyntaxError&) {
  } catch (const DecimalRangeError&) {
  }
  throw CalcError("Valeur décimale invalide : " + std::string(text));
}

namespace {

// An optional minus, then digits with an optional point and optional digits,
// or a point followed by digits.
bool isPlainDecimal(std::string_view s) {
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

std::optional<Decimal> nombreSaisi(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view t = trimmed(*text);
  if (t.empty()) return std::nullopt;
  return avecPointDecimal(t, [&](std::string_view lu) -> Decimal {
    if (!isPlainDecimal(lu)) throw CalcError("Nombre invalide : " + std::string(*text));
    try {
      return Decimal::parse(lu);
    } catch (const DecimalSyntaxError&) {
    } catch (const DecimalRangeError&) {
    }
    throw CalcError("Valeur décimale invalide : " + std::string(lu));
  });
}

Decimal arrondirDecimales(const Decimal& valeur, long long decimales) {
  if (decimales < 0) throw CalcError("Nombre de décimales invalide : " + std::to_string(decimales));
  return valeur.roundToPlaces(decimales, RoundingMode::HalfUp);
}

Decimal arrondirDecimales(const Decimal& valeur, std::string_view decimales) {
  Decimal d;
  try {
    d = Decimal::parse(trimmed(decimales));
  } catch (const std::exception&) {
    throw CalcError("Nombre de décimales invalide : " + std::string(decimales));
  }
  if (d.isNegative() || !d.isInteger() || d > Decimal(1'000'000)) {
    throw CalcError("Nombre de décimales invalide : " + std::string(decimales));
  }
  return arrondirDecimales(valeur, std::stoll(d.toString()));
}

Decimal arrondirAuPas(const Decimal& valeur, const ReglageArrondi& reglage) {
  Decimal pas = decimalStrict(reglage.pas);
  if (pas.sign() <= 0) throw CalcError("Le pas d'arrondi doit être strictement positif");
  Decimal q = valeur / pas;
  q = reglage.sens == "superieur" ? q.ceil() : q.roundToPlaces(0, RoundingMode::HalfUp);
  return q * pas;
}

std::optional<Decimal> pourcentage(std::optional<std::string_view> texte) {
  auto v = nombreSaisi(texte);
  if (!v) return std::nullopt;
  return *v / Decimal(100);
}

std::optional<Decimal> ecartPourcent(std::optional<std::string_view> nouveau, std::optional<std::string_view> reference) {
  auto n = nombreSaisi(nouveau);
  auto r = nombreSaisi(reference);
  if (!n || !r || r->isZero()) return std::nullopt;
  return (*n - *r) / *r * Decimal(100);
}

}  // namespace ovrelia

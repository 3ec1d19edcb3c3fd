/*
 * Finds drawing scales written in a page's texts, turns a page calibration into metres per page
 * unit, and values a measure pointed on the page. Each text is searched twice: a hand scan for 1:N
 * and 1/N that rejects dates and inch fractions, and a regex for imperial scales turned into an
 * equivalent 1:N. The factor from metresParUnite is the one valeurMesurePage multiplies lengths by
 * once and areas by twice, in Decimal so results round predictably.
 */
#include "imports/echelles.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>

namespace ovrelia {
namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Accepts a decimal comma and grouping spaces, so "1 000,5" becomes 1000.5; an empty, unreadable,
// zero or negative entry gives none.
std::optional<Decimal> decimalPositif(std::string t) {
  std::replace(t.begin(), t.end(), ',', '.');
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  if (t.empty()) return std::nullopt;
  try {
    Decimal d = Decimal::parse(t);
    if (!(d > Decimal(0))) return std::nullopt;
    return d;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Fixes a double to six decimals before it enters Decimal arithmetic, dropping float noise below
// the micro unit; a non-finite value becomes 0.
Decimal arrondi6(double v) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%.6f", std::isfinite(v) ? v : 0.0);
  return Decimal::parse(tampon);
}

// An inch mark right after position i (blanks allowed): ", '', ″ or in.
bool marquePouce(const std::string& t, std::size_t i) {
  while (i < t.size() && t[i] == ' ') ++i;
  return t.compare(i, 1, "\"") == 0 || t.compare(i, 2, "''") == 0 || t.compare(i, 3, "″") == 0 ||
         (t.compare(i, 2, "in") == 0 && (i + 2 == t.size() || !std::isalpha(static_cast<unsigned char>(t[i + 2]))));
}

// A repeated denominator is counted rather than listed twice; new ones go last, which keeps
// first-found order for the stable sort.
void ajouter(std::vector<EchelleLue>& liste, long long n) {
  for (EchelleLue& e : liste)
    if (e.denominateur == n) {
      ++e.nombre;
      return;
    }
  liste.push_back({n, 1});
}

}  // namespace

std::vector<EchelleLue> echellesDansTextes(const std::vector<std::string>& textes) {
  std::vector<EchelleLue> liste;
  static const std::regex imperiale(
      R"((\d+)(?:\s*/\s*(\d+))?\s*(?:"|''|″|in)\s*=\s*(\d+)\s*(?:'|′|ft)(?:\s*-\s*0\s*(?:"|''|″))?)");
  for (const std::string& t : textes) {
    if (t.size() > 4096) continue;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '1') continue;
      // A 1 preceded by a digit, point or comma belongs to another number, as in 11:50 or 2.1:50.
      if (i > 0 && (chiffre(t[i - 1]) || t[i - 1] == '.' || t[i - 1] == ',')) continue;
      std::size_t j = i + 1;
      while (j < t.size() && t[j] == ' ') ++j;
      if (j >= t.size() || (t[j] != ':' && t[j] != '/')) continue;
      const char separateur = t[j];
      ++j;
      while (j < t.size() && t[j] == ' ') ++j;
      std::size_t k = j;
      while (k < t.size() && chiffre(t[k]) && k - j < 5) ++k;
      // At most five digits are read; none or five means no scale, so a denominator has one to
      // four digits.
      if (k == j || k - j > 4) continue;
      if (k < t.size() && (chiffre(t[k]) || t[k] == '.' || t[k] == ',')) continue;
      if (separateur == '/') {
        // 1/12/2024 is a date, 1/8" an inch fraction.
        std::size_t apres = k;
        while (apres < t.size() && t[apres] == ' ') ++apres;
        if (apres < t.size() && t[apres] == '/') continue;
        if (marquePouce(t, k)) continue;
      }
      const long long n = std::stoll(t.substr(j, k - j));
      // Example: "Échelle 1:50" reaches here with n = 50; values outside 5 to 5000 are dropped.
      if (n >= 5 && n <= 5000) ajouter(liste, n);
    }
    for (auto it = std::sregex_iterator(t.begin(), t.end(), imperiale); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      if (m.position(0) > 0 && chiffre(t[static_cast<std::size_t>(m.position(0)) - 1])) continue;
      // Groups of at most four digits keep stoll and 12·b·c far from overflow.
      if (m[1].length() > 4 || m[3].length() > 4 || (m[2].matched && m[2].length() > 4)) continue;
      const long long a = std::stoll(m[1]), b = m[2].matched ? std::stoll(m[2]) : 1, c = std::stoll(m[3]);
      if (a == 0 || b == 0) continue;
      // N = c × 12 / (a / b) = 12 b c / a, a scale only when whole.
      const long long num = 12 * b * c;
      // Example: 1/4" = 1'-0" gives a = 1, b = 4, c = 1, so 48 / 1 = 48; 5/8" = 1' gives 96 / 5,
      // not whole, and is skipped.
      if (num % a != 0) continue;
      const long long n = num / a;
      if (n >= 5 && n <= 5000) ajouter(liste, n);
    }
  }
  std::stable_sort(liste.begin(), liste.end(),
                   [](const EchelleLue& x, const EchelleLue& y) { return x.nombre > y.nombre; });
  return liste;
}

std::optional<Decimal> metresParUnite(const Calibration& c) {
  if (c.type == "plan") {
    const auto d = decimalPositif(c.denominateur);
    if (!d) return std::nullopt;
    // A page unit is 1/72 inch, that is 0.0254 / 72 m, which is 254 / 720000, scaled by the
    // denominator: 1:100 gives about 0.03528 m per unit.
    return Decimal(254) * *d / Decimal(720000);
  }
  if (c.type == "etalon") {
    const auto m = decimalPositif(c.metres);
    if (!m || !(c.points > 0) || !std::isfinite(c.points)) return std::nullopt;
    // The étalon's page distance is rounded to six decimals; one that rounds to zero gives none
    // instead of a division by zero.
    const Decimal points = arrondi6(c.points);
    if (!(points > Decimal(0))) return std::nullopt;
    return *m / points;
  }
  return std::nullopt;
}

std::optional<std::string> valeurMesurePage(const std::string& type, const std::vector<PointPage>& points,
                                            const std::optional<Decimal>& facteur) {
  // Counting needs no calibration, so it answers even without a factor.
  if (type == "comptage") return std::to_string(points.size());
  if (!facteur) return std::nullopt;
  if (type == "longueur") {
    double l = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
      l += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return (arrondi6(l) * *facteur).roundToPlaces(3).toString();
  }
  if (type == "surface") {
    if (points.size() < 3) return "0";
    double s = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const PointPage& p = points[i];
      const PointPage& q = points[(i + 1) % points.size()];
      s += p.x * q.y - q.x * p.y;
    }
    // Shoelace formula: the square (0,0), (10,0), (10,10), (0,10) sums to 200, an area of 100 page
    // units², then multiplied by the factor squared for m²; with a factor, fewer than three points
    // give "0".
    return (arrondi6(std::abs(s) / 2) * *facteur * *facteur).roundToPlaces(3).toString();
  }
  return std::nullopt;
}

}  // namespace ovrelia

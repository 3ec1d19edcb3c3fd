/*
 * Helpers for the pricing rules: reading stored number texts into decimals, editing object and
 * array values, folding text into an accent-free lower-case key, and parsing ISO dates, timestamps
 * and typed percents. The decimal reader tells an unreadable text apart from an empty one through
 * a flag. The editing helpers return the input as it stands when an edit would change nothing.
 * None of the functions keeps any state. The two date functions turn a date into a day count and
 * work from that count.
 */
#include "pricing/commun.hpp"

#include "core/calc_error.hpp"
#include "core/dates.hpp"
#include "core/nombres.hpp"
#include "core/texte.hpp"

#include <cstdio>

namespace ovrelia {

std::string_view texteNombre(const Valeur& v) {
  // A JSON number is handed on as its written text, so it is later read by the same decimal parse
  // as a typed string.
  if (v.estTexte() || v.estNombre()) return v.texte();
  return {};
}

std::optional<Decimal> lireDecimal(std::string_view texte, bool& invalide) {
  invalide = false;
  // Only a CalcError becomes the invalid flag; any other exception passes through to the caller.
  try {
    return nombreSaisi(texte);
  } catch (const CalcError&) {
    invalide = true;
    return std::nullopt;
  }
}

std::optional<Decimal> lireDecimalOuRien(std::string_view texte) {
  bool invalide = false;
  return lireDecimal(texte, invalide);
}

Valeur avecSiDifferent(const Valeur& objet, std::string_view nom, const Valeur& v) {
  const Valeur* actuel = objet.trouver(nom);
  // When an equal member is already present, the input is returned as it stands instead of a
  // rebuilt object.
  if (actuel && *actuel == v) return objet;
  return objet.avec(nom, v);
}

Valeur fusionnerChamps(const Valeur& objet, const Valeur& champs, std::initializer_list<std::string_view> exclus) {
  Valeur r = objet;
  // The early return inside the lambda acts as a continue; with the default list, the id of objet
  // is never overwritten.
  champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) {
    for (std::string_view e : exclus) {
      if (nom == e) return;
    }
    r = avecSiDifferent(r, nom, v);
  });
  return r;
}

std::size_t indexDansListe(const Valeur& liste, std::string_view id) {
  const auto& e = liste.elements();
  for (std::size_t i = 0; i < e.size(); ++i) {
    // Elements that are not text are skipped, and the first match wins, so a duplicated id reports
    // its earliest position.
    if (e[i].estTexte() && e[i].texte() == id) return i;
  }
  return std::string::npos;
}

Valeur retirerDeListe(const Valeur& liste, std::string_view id) {
  Valeur r = liste;
  // The walk runs from the end down, so removing element i leaves every lower index in place and
  // every occurrence of a duplicated id is removed; the test i-- > 0 stops after index 0 without
  // unsigned wrap.
  for (std::size_t i = r.elements().size(); i-- > 0;) {
    if (r.elements()[i].estTexte() && r.elements()[i].texte() == id) r = r.retire(i);
  }
  return r;
}

namespace {

// Base letters of U+00C0..U+00FF and U+0100..U+017F; '.' keeps the character
// (letters without a canonical decomposition: Æ, Ø, Œ, Ł...).
constexpr const char* kLatin1 = "AAAAAA.CEEEEIIII.NOOOOO..UUUUY..aaaaaa.ceeeeiiii.nooooo..uuuuy.y";
constexpr const char* kLatinEtendu =
    "AaAaAaCcCcCcCcDd..EeEeEeEeEeGgGgGgGgHh..IiIiIiIiI...JjKk.LlLlLl....NnNnNn...OoOoOo..RrRrRrSsSsSsSsTtTt.."
    "UuUuUuUuUuUuWwYyYZzZzZz.";

}  // namespace

std::string sansAccents(std::string_view texte) {
  std::string out;
  out.reserve(texte.size());
  for (std::size_t pos = 0; pos < texte.size();) {
    char32_t cp = nextCodePoint(texte, pos);
    // Combining marks are dropped outright, so a base letter followed by a combining accent ends
    // up as that letter alone.
    if (cp >= 0x300 && cp <= 0x36F) continue;
    char base = '.';
    // Only the two Latin blocks are looked up. Every other code point keeps '.' and is copied
    // unchanged, as are the table entries marked '.'.
    if (cp >= 0xC0 && cp <= 0xFF) base = kLatin1[cp - 0xC0];
    else if (cp >= 0x100 && cp <= 0x17F) base = kLatinEtendu[cp - 0x100];
    if (base != '.') cp = static_cast<unsigned char>(base);
    appendUtf8(out, cp);
  }
  // Lower-casing runs last, on the text that has already been folded.
  return lowerCase(out);
}

std::string designationNormalisee(std::string_view texte) { return blancsReduits(sansAccents(texte)); }

std::optional<long long> millisecondesIso(std::string_view s) {
  s = trimSpaces(s);
  int y, mo, d;
  if (!lireDate(s, y, mo, d)) return std::nullopt;
  // ms starts as the beginning of that day: the day count times 86 400 000.
  long long ms = joursDepuisEpoque(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86'400'000LL;
  // A bare ten-character date ends here. Anything longer must carry 'T', two hour digits, ':' and
  // two minute digits.
  if (s.size() == 10) return ms;
  int h = 0, mi = 0, se = 0, frac = 0;
  if (s[10] != 'T' || !lireChiffres(s, 11, 2, h) || s.size() < 16 || s[13] != ':' || !lireChiffres(s, 14, 2, mi)) {
    return std::nullopt;
  }
  std::size_t pos = 16;
  // Seconds and fraction are optional. Only the first three fraction digits count: later ones are
  // read and dropped, and shorter fractions are padded, so '.5' gives 500 ms and '.1234' gives
  // 123.
  if (pos < s.size() && s[pos] == ':') {
    if (!lireChiffres(s, pos + 1, 2, se)) return std::nullopt;
    pos += 3;
    if (pos < s.size() && s[pos] == '.') {
      std::size_t debut = ++pos;
      int n = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        if (n < 3) frac = frac * 10 + (s[pos] - '0'), ++n;
        ++pos;
      }
      if (pos == debut) return std::nullopt;
      while (n < 3) frac *= 10, ++n;
    }
  }
  // A trailing Z is allowed but no other offset, and any leftover character rejects the stamp;
  // seconds may reach 60.
  if (pos < s.size() && s[pos] == 'Z') ++pos;
  if (pos != s.size() || h > 23 || mi > 59 || se > 60) return std::nullopt;
  // For example, T01:02:03.5 adds ((1*60+2)*60+3)*1000+500 = 3 723 500 ms to the day's start.
  return ms + ((h * 60LL + mi) * 60 + se) * 1000 + frac;
}

std::optional<std::string> dateApres(std::string_view date, int jours) {
  int y, m, d;
  if (!lireDate(trimSpaces(date), y, m, d)) return std::nullopt;
  int yy;
  unsigned mm, dd;
  // The date becomes a day count, is shifted by jours and is turned back into a date, so the shift
  // carries over month and year ends.
  dateDepuisJours(joursDepuisEpoque(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + jours, yy, mm, dd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", yy, mm, dd);
  return std::string(buf);
}

std::optional<Decimal> pourcentSigne(std::string_view texte) {
  std::string t(trimSpaces(texte));
  // Commas become points first, so '12,5' and '12.5' read alike.
  for (char& c : t)
    if (c == ',') c = '.';
  std::size_t i = 0;
  // The shape is checked by hand before Decimal::parse: at least one digit must come before any
  // point, and a point must be followed by a digit. So '-', '5.' and '.5' are all refused.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t chiffres = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++chiffres;
  if (chiffres == 0) return std::nullopt;
  if (i < t.size() && t[i] == '.') {
    ++i;
    std::size_t decimales = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++decimales;
    if (decimales == 0) return std::nullopt;
  }
  // Texts over 40 characters are refused, and a leading '+' is removed so the parsed text carries
  // only a minus sign.
  if (i != t.size() || t.size() > 40) return std::nullopt;
  if (t[0] == '+') t.erase(0, 1);
  // Any exception from the parse gives none.
  try {
    return Decimal::parse(t);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace ovrelia

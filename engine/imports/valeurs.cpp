/*
 * Classifies a cell's text as empty, pour mémoire, a number or unreadable, and writes a double
 * back as plain decimal text. lireValeur trims the text, tests the dash and PM forms, drops every
 * blank, settles which of comma and point is the decimal mark, and lets decimalSimple judge the
 * rewritten string. The helpers above it are pure tests on a string_view. nombreEnTexte uses
 * printf's scientific form to fix 15 significant digits, then places the point itself.
 */
#include "imports/valeurs.hpp"

#include "core/texte.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ovrelia {

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Accepts P, an optional point, one optional space, M and an optional point, in either case, with
// nothing after: "PM", "p.m." and "P. M." pass, while "PMX" and "P  M" fail.
bool pourMemoire(std::string_view t) {
  std::size_t i = 0;
  auto lettre = [&](char m) {
    if (i < t.size() && (t[i] == m || t[i] == m + ('a' - 'A'))) return ++i, true;
    return false;
  };
  if (!lettre('P')) return false;
  if (i < t.size() && t[i] == '.') ++i;
  if (i < t.size() && t[i] == ' ') ++i;
  if (!lettre('M')) return false;
  if (i < t.size() && t[i] == '.') ++i;
  return i == t.size();
}

// Digits separated into groups of three by `sep`, the first group of one to three digits.
bool groupesDeTrois(std::string_view t, char sep) {
  std::size_t groupe = 0;
  bool premier = true;
  for (char c : t) {
    if (c == sep) {
      // A separator closes a group, which must not be empty; the first group may hold one to three
      // digits and each later one exactly three, so "12.345.678" passes and "1234.567" fails.
      if (groupe == 0 || groupe > 3 || (!premier && groupe != 3)) return false;
      premier = false;
      groupe = 0;
    } else if (chiffre(c)) {
      ++groupe;
    } else {
      return false;
    }
  }
  return !premier && groupe == 3;
}

bool decimalSimple(std::string_view t) {
  std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
  const std::size_t debut = i;
  while (i < t.size() && chiffre(t[i])) ++i;
  if (i == debut) return false;
  if (i == t.size()) return true;
  if (t[i] != '.') return false;
  const std::size_t apres = ++i;
  while (i < t.size() && chiffre(t[i])) ++i;
  return i == t.size() && i > apres;
}

}  // namespace

std::string_view nomGenre(GenreValeur g) {
  switch (g) {
    case GenreValeur::Vide: return "vide";
    case GenreValeur::PourMemoire: return "pour_memoire";
    case GenreValeur::Nombre: return "nombre";
    case GenreValeur::Illisible: break;
  }
  return "illisible";
}

ValeurLue lireValeur(std::optional<std::string_view> texte) {
  if (!texte) return {};
  const std::string_view t = trimSpaces(*texte);
  if (t.empty() || t == "-" || t == "\xE2\x80\x93" || t == "\xE2\x80\x94") return {};
  if (pourMemoire(t)) return {GenreValeur::PourMemoire, {}};
  ValeurLue illisible{GenreValeur::Illisible, std::string(t)};
  std::string s;
  for (std::size_t p = 0; p < t.size();) {
    const std::size_t avant = p;
    const char32_t cp = nextCodePoint(t, p);
    // Blanks are dropped by code point, so the multi-byte no-break spaces used as thousands
    // separators vanish while every other character is copied byte for byte.
    if (cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x202F) continue;
    s.append(t.substr(avant, p - avant));
  }
  // With both marks, "1.234,56" has its last comma after its last point, so the comma is decimal,
  // "1.234" must group by threes, and the result is "1234.56".
  const std::size_t virgule = s.rfind(','), point = s.rfind('.');
  if (virgule != std::string::npos && point != std::string::npos) {
    // Both marks: the last one is the decimal mark, once; the other groups thousands.
    const bool virguleDecimale = virgule > point;
    const char decimal = virguleDecimale ? ',' : '.', milliers = virguleDecimale ? '.' : ',';
    const std::size_t marque = virguleDecimale ? virgule : point;
    if (s.find(decimal) != marque) return illisible;
    const std::size_t signe = s[0] == '-' ? 1 : 0;
    if (!groupesDeTrois(std::string_view(s).substr(signe, marque - signe), milliers)) return illisible;
    std::string n = s.substr(0, signe);
    for (std::size_t i = signe; i < marque; ++i)
      if (s[i] != milliers) n += s[i];
    n += '.';
    n += s.substr(marque + 1);
    s = n;
  } else if (virgule != std::string::npos) {
    // A lone comma is the decimal mark and only its first occurrence is replaced: "12,5" gives
    // "12.5", but "1,234,567" becomes "1.234,567" and fails decimalSimple. Points alone are never
    // thousands separators, so "1.234" reads as 1.234.
    s[s.find(',')] = '.';
  }
  if (!decimalSimple(s)) return illisible;
  return {GenreValeur::Nombre, s};
}

std::string nombreEnTexte(double x) {
  if (!std::isfinite(x)) return {};
  if (x == 0) return "0";
  char tampon[40];
  std::snprintf(tampon, sizeof tampon, "%.14e", x);  // d.dddddddddddddde±XX: 15 significant digits
  std::string_view t = tampon;
  const bool negatif = t[0] == '-';
  if (negatif) t.remove_prefix(1);
  const std::size_t e = t.find('e');
  const int exposant = std::atoi(std::string(t.substr(e + 1)).c_str());
  std::string chiffres;
  for (char c : t.substr(0, e))
    if (c != '.') chiffres += c;
  // Value = 0.chiffres x 10^(exposant + 1).
  const int entiers = exposant + 1;
  std::string s;
  // 1234.5 prints as 1.23450000000000e+03, so entiers is 4 and s is "1234.50000000000". 0.00012
  // gives entiers -3 and "0.00012". 1e20 gives entiers 21: fifteen digits plus six zeros.
  if (entiers <= 0) {
    s = "0." + std::string(static_cast<std::size_t>(-entiers), '0') + chiffres;
  } else if (static_cast<std::size_t>(entiers) >= chiffres.size()) {
    s = chiffres + std::string(static_cast<std::size_t>(entiers) - chiffres.size(), '0');
  } else {
    s = chiffres.substr(0, static_cast<std::size_t>(entiers)) + "." +
        chiffres.substr(static_cast<std::size_t>(entiers));
  }
  // Zeros are trimmed only when there is a point, so the zeros of a whole number such as "1200"
  // stay.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return negatif ? "-" + s : s;
}

}  // namespace ovrelia

/*
 * Delimits JSON values and walks objects and arrays over the raw text, building nothing.
 * finDeTexte finds where a quoted text ends. finDeValeurJson uses it for a text value, and to pass
 * over texts inside a container while it counts bracket depth. parcourir serves both container
 * walks: it checks braces, colons and commas, and hands each value's start to the visitor, which
 * answers where that value ends.
 */
#include "core/json_survol.hpp"

#include "core/octets.hpp"

namespace ovrelia {
namespace {

bool estBlanc(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// `i` is on the opening quote. Texts are most of a document: they are skipped
// eight bytes at a time while no quote or backslash is among them.
std::optional<std::size_t> finDeTexte(std::string_view t, std::size_t i) {
  const char* p = t.data();
  const std::size_t n = t.size();
  for (++i; i < n;) {
    if (i + 8 <= n) {
      std::uint64_t x = motA(p + i);
      if (!contientOctet(x, '"') && !contientOctet(x, '\\')) {
        i += 8;
        continue;
      }
    }
    // An escape moves two bytes, so an escaped quote never ends the text; a backslash as the last
    // byte steps past the end, and the loop falls through to none.
    if (p[i] == '\\') i += 2;
    else if (p[i] == '"') return i + 1;
    else ++i;
  }
  return std::nullopt;
}

std::optional<std::size_t> parcourir(std::string_view t, std::size_t debut, bool objet, const VisiteurJson& f) {
  const std::size_t n = t.size();
  const char ouvrant = objet ? '{' : '[', fermant = objet ? '}' : ']';
  std::size_t i = sauterBlancsJson(t, debut);
  if (i >= n || t[i] != ouvrant) return std::nullopt;
  i = sauterBlancsJson(t, i + 1);
  if (i < n && t[i] == fermant) return i + 1;
  while (true) {
    std::string_view nom;
    if (objet) {
      if (i >= n || t[i] != '"') return std::nullopt;
      auto finNom = finDeTexte(t, i);
      if (!finNom) return std::nullopt;
      // The raw name between the quotes, escapes kept: for "ab":1 at i = 0, finNom is 4 and the
      // name is substr(1, 2), that is ab.
      nom = t.substr(i + 1, *finNom - i - 2);
      i = sauterBlancsJson(t, *finNom);
      if (i >= n || t[i] != ':') return std::nullopt;
      ++i;
    }
    std::size_t d = sauterBlancsJson(t, i);
    if (d >= n) return std::nullopt;
    auto fin = f(nom, d);
    // The visitor must answer an index past d, so every member moves the walk forward.
    if (!fin || *fin <= d) return std::nullopt;
    i = sauterBlancsJson(t, *fin);
    if (i >= n) return std::nullopt;
    if (t[i] == fermant) return i + 1;
    if (t[i] != ',') return std::nullopt;
    i = sauterBlancsJson(t, i + 1);
  }
}

}  // namespace

std::size_t sauterBlancsJson(std::string_view t, std::size_t i) {
  while (i < t.size() && estBlanc(t[i])) ++i;
  return i;
}

std::optional<std::size_t> finDeValeurJson(std::string_view t, std::size_t debut) {
  std::size_t i = sauterBlancsJson(t, debut);
  if (i >= t.size()) return std::nullopt;
  char c = t[i];
  if (c == '"') return finDeTexte(t, i);
  if (c == '{' || c == '[') {
    std::size_t profondeur = 0;
    for (; i < t.size(); ++i) {
      c = t[i];
      if (c == '"') {
        auto f = finDeTexte(t, i);
        if (!f) return std::nullopt;
        // Back one: the loop's ++i then lands just past the quote.
        i = *f - 1;
      } else if (c == '{' || c == '[') {
        ++profondeur;
      } else if (c == '}' || c == ']') {
        if (--profondeur == 0) return i + 1;
      }
    }
    return std::nullopt;
  }
  // A value cannot start at a closing bracket, comma or colon; any other byte starts a scalar that
  // runs to the first comma, closing bracket or white space, so "12.5}" from 0 ends at 4, always
  // past its start.
  if (c == '}' || c == ']' || c == ',' || c == ':') return std::nullopt;
  while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !estBlanc(t[i])) ++i;
  return i;
}

std::optional<std::size_t> parcourirObjetJson(std::string_view t, std::size_t debut, const VisiteurJson& f) {
  return parcourir(t, debut, true, f);
}

std::optional<std::size_t> parcourirTableauJson(std::string_view t, std::size_t debut, const VisiteurJson& f) {
  return parcourir(t, debut, false, f);
}

}  // namespace ovrelia

#include "core/json_survol.hpp"

#include "core/octets.hpp"

namespace ovrelia {
namespace {

bool estBlanc(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::size_t sauterBlancs(std::string_view t, std::size_t i) {
  while (i < t.size() && estBlanc(t[i])) ++i;
  return i;
}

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
    if (p[i] == '\\') i += 2;
    else if (p[i] == '"') return i + 1;
    else ++i;
  }
  return std::nullopt;
}

// The span of `texte` without white space around it.
std::string_view sansBlancs(std::string_view t) {
  std::size_t d = sauterBlancs(t, 0);
  std::size_t f = t.size();
  while (f > d && estBlanc(t[f - 1])) --f;
  return t.substr(d, f - d);
}

// Elements (members when `objet`) of the container that is the whole of `t`.
bool parcourir(std::string_view t, bool objet, const std::function<bool(std::string_view, std::string_view)>& f) {
  t = sansBlancs(t);
  if (t.size() < 2 || t.front() != (objet ? '{' : '[') || t.back() != (objet ? '}' : ']')) return false;
  std::size_t i = sauterBlancs(t, 1);
  if (i == t.size() - 1) return true;
  while (true) {
    std::string_view nom;
    if (objet) {
      if (t[i] != '"') return false;
      auto finNom = finDeTexte(t, i);
      if (!finNom) return false;
      nom = t.substr(i + 1, *finNom - i - 2);
      i = sauterBlancs(t, *finNom);
      if (i >= t.size() || t[i] != ':') return false;
      ++i;
    }
    std::size_t debut = sauterBlancs(t, i);
    auto fin = finDeValeurJson(t.substr(0, t.size() - 1), debut);
    if (!fin || *fin == debut) return false;
    if (!f(nom, t.substr(debut, *fin - debut))) return false;
    i = sauterBlancs(t, *fin);
    if (i == t.size() - 1) return true;
    if (t[i] != ',') return false;
    i = sauterBlancs(t, i + 1);
  }
}

}  // namespace

std::optional<std::size_t> finDeValeurJson(std::string_view t, std::size_t debut) {
  std::size_t i = sauterBlancs(t, debut);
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
        i = *f - 1;
      } else if (c == '{' || c == '[') {
        ++profondeur;
      } else if (c == '}' || c == ']') {
        if (--profondeur == 0) return i + 1;
      }
    }
    return std::nullopt;
  }
  if (c == '}' || c == ']' || c == ',' || c == ':') return std::nullopt;
  while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && !estBlanc(t[i])) ++i;
  return i;
}

bool pourChaqueMembreJson(std::string_view texte, const std::function<bool(std::string_view, std::string_view)>& f) {
  return parcourir(texte, true, f);
}

bool pourChaqueElementJson(std::string_view texte, const std::function<bool(std::string_view)>& f) {
  return parcourir(texte, false, [&](std::string_view, std::string_view v) { return f(v); });
}

}  // namespace ovrelia

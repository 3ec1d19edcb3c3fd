/*
 * Converts the known-documents map to and from its stored JSON text, an array of [identifier,
 * {version, empreinte}] pairs. Writing walks the map in key order. Reading scans the text once
 * with the JSON scanning helpers and keeps raw slices of it, decoding them only once a pair proves
 * complete. versionDe decides which version values the reader accepts.
 */
#include "synchro/connus.hpp"

#include "core/json_survol.hpp"

#include <charconv>

namespace ovrelia {

std::string connusEnJson(const Connus& connus) {
  std::string out = "[";
  bool premier = true;
  for (const auto& [id, c] : connus) {
    if (!premier) out += ',';
    premier = false;
    out += '[';
    ecrireTexteJson(out, id);
    out += ",{\"version\":";
    out += std::to_string(c.version);
    out += ",\"empreinte\":";
    ecrireTexteJson(out, c.empreinte);
    out += "}]";
  }
  out += ']';
  return out;
}

// Read pair by pair from the text, in one pass: the fingerprints are whole
// documents, each decoded once into its place rather than through an
// intermediate value.
Connus connusDepuisJson(std::string_view texte) {
  Connus connus;
  auto lirePaire = [&](std::string_view, std::size_t debut) -> std::optional<std::size_t> {
    // Top-level elements that are not arrays are skipped by returning their end, so the scan goes
    // on.
    if (texte[debut] != '[') return finDeValeurJson(texte, debut);  // not a pair: passed over
    std::string_view id, version, empreinte;
    int n = 0;
    auto fin = parcourirTableauJson(texte, debut, [&](std::string_view, std::size_t d) -> std::optional<std::size_t> {
      // Only a second element that is an object is walked member by member. Any other second
      // element leaves version and empreinte empty, so the pair is dropped.
      if (++n == 2 && texte[d] == '{') {
        return parcourirObjetJson(texte, d, [&](std::string_view nom, std::size_t v) {
          auto f = finDeValeurJson(texte, v);
          if (f && nom == "version") version = texte.substr(v, *f - v);
          else if (f && nom == "empreinte") empreinte = texte.substr(v, *f - v);
          return f;
        });
      }
      auto f = finDeValeurJson(texte, d);
      if (f && n == 1) id = texte.substr(d, *f - d);
      return f;
    });
    // The pair must have exactly two elements, a text identifier, a version and a text
    // fingerprint. Otherwise it is skipped without stopping the scan.
    bool complete = fin && n == 2 && !id.empty() && id.front() == '"' && !version.empty() && !empreinte.empty() &&
                    empreinte.front() == '"';
    if (!complete) return fin;
    // A version that is not a non-negative integer drops the entry.
    if (auto v = versionDe(Valeur::depuisJson(version)))
      connus[lireTexteJson(id)] = Connu{*v, lireTexteJson(empreinte)};
    return fin;
  };
  try {
    auto fin = parcourirTableauJson(texte, 0, lirePaire);
    // A failed scan or non-blank text after the array gives an empty map, as does an ErreurJson.
    if (!fin || sauterBlancsJson(texte, *fin) != texte.size()) return {};
  } catch (const ErreurJson&) {
    return {};
  }
  return connus;
}

std::optional<long long> versionDe(const Valeur& v) {
  if (!v.estNombre()) return std::nullopt;
  std::string_view t = v.texte();
  long long n = 0;
  auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // For example, "3.0" stops parsing at '.', so fin is short of the end and the value is rejected.
  // "-1" fails n < 0, and a value too large for long long sets ec.
  if (ec != std::errc() || fin != t.data() + t.size() || n < 0) return std::nullopt;
  return n;
}

}  // namespace ovrelia

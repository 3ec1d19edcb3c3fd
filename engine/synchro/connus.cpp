#include "synchro/connus.hpp"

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

Connus connusDepuisJson(std::string_view texte) {
  Connus connus;
  Valeur v;
  try {
    v = Valeur::depuisJson(texte);
  } catch (const ErreurJson&) {
    return connus;
  }
  for (const Valeur& paire : v.elements()) {
    const auto& e = paire.elements();
    if (e.size() != 2 || !e[0].estTexte() || !e[1]["empreinte"].estTexte()) continue;
    auto version = versionDe(e[1]["version"]);
    if (!version) continue;
    connus[e[0].texte()] = Connu{*version, e[1]["empreinte"].texte()};
  }
  return connus;
}

std::optional<long long> versionDe(const Valeur& v) {
  if (!v.estNombre()) return std::nullopt;
  const std::string& t = v.texte();
  long long n = 0;
  auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || fin != t.data() + t.size() || n < 0) return std::nullopt;
  return n;
}

}  // namespace ovrelia

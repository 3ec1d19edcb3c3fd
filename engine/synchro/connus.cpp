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

// Read pair by pair from the text: the fingerprints are whole documents, each
// decoded once into its place rather than through an intermediate value.
Connus connusDepuisJson(std::string_view texte) {
  Connus connus;
  auto lirePaire = [&](std::string_view paire) {
    std::string_view id, infos;
    int n = 0;
    bool deux = pourChaqueElementJson(paire, [&](std::string_view e) {
      (n == 0 ? id : infos) = e;
      return ++n <= 2;
    }) && n == 2;
    std::string_view version, empreinte;
    bool objet = deux && pourChaqueMembreJson(infos, [&](std::string_view nom, std::string_view v) {
      if (nom == "version") version = v;
      else if (nom == "empreinte") empreinte = v;
      return true;
    });
    if (!objet || version.empty() || id.front() != '"' || empreinte.empty() || empreinte.front() != '"') return true;
    if (auto v = versionDe(Valeur::depuisJson(version))) connus[lireTexteJson(id)] = Connu{*v, lireTexteJson(empreinte)};
    return true;
  };
  try {
    if (!pourChaqueElementJson(texte, lirePaire)) return {};
  } catch (const ErreurJson&) {
    return {};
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

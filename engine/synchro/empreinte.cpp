#include "synchro/empreinte.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace ovrelia {
namespace {

// UTF-8 to UTF-16 code units; a broken sequence counts as U+FFFD, as the JSON writer does.
std::u16string enUtf16(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else {
      std::size_t attendu = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
      if (attendu && i + attendu <= s.size()) {
        char32_t v = c & (attendu == 2 ? 0x1F : attendu == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < attendu; ++k) {
          unsigned char suite = static_cast<unsigned char>(s[i + k]);
          if ((suite & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (suite & 0x3F);
        }
        if (ok) {
          cp = v;
          n = attendu;
        }
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

void ecrireCanonique(const Valeur& v, std::string& out) {
  if (v.estTableau()) {
    out.push_back('[');
    bool premier = true;
    for (const Valeur& e : v.elements()) {
      if (!premier) out.push_back(',');
      premier = false;
      ecrireCanonique(e, out);
    }
    out.push_back(']');
    return;
  }
  if (!v.estObjet()) {
    v.ecrireJson(out);
    return;
  }
  std::vector<std::pair<std::u16string, const Membre*>> membres;
  std::vector<Membre> copie;
  v.pourChaqueMembre([&](const std::string& nom, const Valeur& valeur) { copie.emplace_back(nom, valeur); });
  for (const Membre& m : copie) membres.emplace_back(enUtf16(m.first), &m);
  std::sort(membres.begin(), membres.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.push_back('{');
  bool premier = true;
  for (const auto& [_, m] : membres) {
    if (!premier) out.push_back(',');
    premier = false;
    ecrireTexteJson(out, m->first);
    out.push_back(':');
    ecrireCanonique(m->second, out);
  }
  out.push_back('}');
}

}  // namespace

std::string empreinteDocument(const Valeur& contenu, std::size_t tailleProbable) {
  // The engine writes members in UTF-8 byte order, which is the UTF-16 order
  // unless a name holds a character beyond U+FFFF (a 4-byte sequence, lead
  // byte 0xF0 or above): only then are the members sorted again.
  std::string json;
  json.reserve(tailleProbable);
  contenu.ecrireJson(json);
  bool horsPlanDeBase =
      std::any_of(json.begin(), json.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
  if (!horsPlanDeBase) return json;
  std::string out;
  out.reserve(json.size());
  ecrireCanonique(contenu, out);
  return out;
}

}  // namespace ovrelia

/*
 * Reads required members from a parsed JSON object and checks their shape and length. Every fault
 * throws a 400 carrying champ, the name given for the field, which may differ from the member name
 * nom. membre treats a missing member and a null one alike, and each typed reader builds on it.
 * Texts are trimmed of ASCII whitespace at both ends and measured in UTF-8 characters, not bytes.
 * caracteres counts the bytes that are not continuation bytes.
 */
#include "http/entree.hpp"

#include "auth/politique_mots_de_passe.hpp"
#include "http/erreur_api.hpp"

namespace ovrelia::service::entree {
namespace {

const nlohmann::json& membre(const nlohmann::json& o, const char* nom, const std::string& champ) {
  auto it = o.find(nom);
  // Missing and null are the same fault.
  if (it == o.end() || it->is_null()) throw demandeInvalide(champ);
  return *it;
}

// Only space, tab, CR and LF are trimmed; an all-blank text becomes "".
std::string rogner(const std::string& s) {
  auto debut = s.find_first_not_of(" \t\r\n");
  if (debut == std::string::npos) return {};
  auto fin = s.find_last_not_of(" \t\r\n");
  return s.substr(debut, fin - debut + 1);
}

}  // namespace

nlohmann::json objet(const std::string& corps) {
  // Parses without throwing. Malformed JSON and a non-object such as an array both become a 400
  // without a field.
  auto j = nlohmann::json::parse(corps, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw demandeInvalide();
  return j;
}

std::size_t caracteres(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char ch : utf8)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

std::string texte(const nlohmann::json& o, const char* nom, const std::string& champ, std::size_t maximum) {
  const auto& v = membre(o, nom, champ);
  if (!v.is_string()) throw demandeInvalide(champ);
  std::string t = rogner(v.get<std::string>());
  if (t.empty() || caracteres(t) > maximum) throw demandeInvalide(champ);
  // Only the ends were trimmed, so an inner tab or newline still fails here.
  for (unsigned char ch : t)
    if (ch < 0x20) throw demandeInvalide(champ);
  return t;
}

bool emailValide(const std::string& e) {
  if (e.size() > 254) return false;
  auto arobase = e.find('@');
  // Exactly one @, and not the first character.
  if (arobase == std::string::npos || arobase == 0 || e.find('@', arobase + 1) != std::string::npos) return false;
  std::string domaine = e.substr(arobase + 1);
  auto point = domaine.find('.');
  if (point == std::string::npos || point == 0 || domaine.back() == '.') return false;
  for (unsigned char ch : e)
    if (ch <= 0x20 || ch == 0x7f) return false;
  return true;
}

std::string email(const nlohmann::json& o, const char* nom, const std::string& champ) {
  std::string e = texte(o, nom, champ, 254);
  // Only ASCII A to Z is lowered, and the length was already checked by texte.
  for (char& ch : e)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  if (!emailValide(e)) throw demandeInvalide(champ);
  return e;
}

std::string motDePasse(const nlohmann::json& o, const char* nom, const std::string& champ) {
  const auto& v = membre(o, nom, champ);
  if (!v.is_string()) throw demandeInvalide(champ);
  std::string m = v.get<std::string>();
  auto n = caracteres(m);
  // The length is in characters, up to 1000. The policy check runs only on lengths in range.
  if (n < kLongueurMinimaleMotDePasse || n > 1000) throw demandeInvalide(champ);
  if (!motDePasseAdmis(m)) throw ErreurApi{400, "mot_de_passe_faible", champ};
  return m;
}

bool identifiantValide(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool tiret = i == 8 || i == 13 || i == 18 || i == 23;
    // The dashes sit at positions 8, 13, 18 and 23, with lower-case hex elsewhere, so upper-case
    // ids are rejected.
    if (tiret ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool roleConnu(const std::string& r) { return r == "admin" || r == "chiffreur" || r == "lecteur"; }

std::string role(const nlohmann::json& o, const char* nom, const std::string& champ) {
  const auto& v = membre(o, nom, champ);
  if (!v.is_string() || !roleConnu(v.get<std::string>())) throw demandeInvalide(champ);
  return v.get<std::string>();
}

std::string codeMajuscules(const nlohmann::json& o, const char* nom, const std::string& champ, std::size_t longueur) {
  const auto& v = membre(o, nom, champ);
  if (!v.is_string()) throw demandeInvalide(champ);
  std::string c = v.get<std::string>();
  // The length is in bytes, and only A to Z is admitted.
  if (c.size() != longueur) throw demandeInvalide(champ);
  for (char ch : c)
    if (ch < 'A' || ch > 'Z') throw demandeInvalide(champ);
  return c;
}

bool booleen(const nlohmann::json& o, const char* nom, const std::string& champ) {
  const auto& v = membre(o, nom, champ);
  // Must be a JSON boolean: "true" or 1 is refused.
  if (!v.is_boolean()) throw demandeInvalide(champ);
  return v.get<bool>();
}

}  // namespace ovrelia::service::entree

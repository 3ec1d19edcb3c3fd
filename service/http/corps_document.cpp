#include "http/corps_document.hpp"

#include <nlohmann/json.hpp>

#include "http/erreur_api.hpp"

namespace ovrelia::service {
namespace {

// Walks a body already known to be valid JSON; only finds where values lie.
class Lecteur {
 public:
  explicit Lecteur(const std::string& t) : t_(t) {}

  void blancs() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  char courant() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  void avancer() { ++i_; }
  std::size_t position() const { return i_; }

  // A string, from its opening quote to just past its closing quote.
  void chaine() {
    ++i_;
    while (i_ < t_.size() && t_[i_] != '"') i_ += (t_[i_] == '\\') ? 2 : 1;
    ++i_;
  }

  void valeur() {
    char c = courant();
    if (c == '"') return chaine();
    if (c == '{' || c == '[') {
      int profondeur = 0;
      do {
        char d = courant();
        if (d == '"') {
          chaine();
          continue;
        }
        if (d == '{' || d == '[') ++profondeur;
        if (d == '}' || d == ']') --profondeur;
        ++i_;
      } while (profondeur > 0 && i_ < t_.size());
      return;
    }
    while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']' && t_[i_] != ' ' && t_[i_] != '\t' &&
           t_[i_] != '\n' && t_[i_] != '\r')
      ++i_;
  }

 private:
  const std::string& t_;
  std::size_t i_ = 0;
};

// Nesting deeper than this is no document of the application, and would make
// every reader that recurses (the engine, the page's JSON) fail on it.
constexpr int kProfondeurMax = 256;

bool tropProfond(const std::string& t) {
  int profondeur = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '"') {
      for (++i; i < t.size() && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
    } else if (c == '{' || c == '[') {
      if (++profondeur > kProfondeurMax) return true;
    } else if (c == '}' || c == ']') {
      --profondeur;
    }
  }
  return false;
}

}  // namespace

CorpsDocument lireCorpsDocument(const std::string& corps) {
  // The body's own object and its members count: the limit is on the content's nesting.
  if (tropProfond(corps)) throw ErreurApi{400, "trop_profond", "contenu"};
  if (!nlohmann::json::accept(corps)) throw demandeInvalide();

  Lecteur l(corps);
  l.blancs();
  if (l.courant() != '{') throw demandeInvalide();
  l.avancer();

  std::optional<std::string> version, contenu;
  for (;;) {
    l.blancs();
    if (l.courant() == '}') break;
    std::size_t debutNom = l.position();
    l.chaine();
    std::string nom = nlohmann::json::parse(corps.substr(debutNom, l.position() - debutNom)).get<std::string>();
    l.blancs();
    l.avancer();  // ':'
    l.blancs();
    std::size_t debut = l.position();
    l.valeur();
    std::string valeur = corps.substr(debut, l.position() - debut);
    if (nom == "version" || nom == "contenu") {
      auto& cible = (nom == "version") ? version : contenu;
      if (cible) throw demandeInvalide(nom);  // a repeated member is ambiguous
      cible = std::move(valeur);
    }
    l.blancs();
    if (l.courant() == ',') l.avancer();
  }

  if (!version) throw demandeInvalide("version");
  auto v = nlohmann::json::parse(*version);
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
      (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
    throw demandeInvalide("version");
  if (!contenu) throw demandeInvalide("contenu");

  CorpsDocument c;
  c.version = v.get<std::int64_t>();
  if (*contenu != "null") c.contenu = std::move(*contenu);
  return c;
}

}  // namespace ovrelia::service

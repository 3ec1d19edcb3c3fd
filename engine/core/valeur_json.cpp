// Reading JSON text into a Valeur. Numbers keep their text exactly; strings
// are decoded to UTF-8; nesting is bounded so hostile input cannot exhaust
// the stack.
#include "core/octets.hpp"
#include "core/texte.hpp"
#include "core/valeur.hpp"

namespace ovrelia {
namespace {

// Depth limit checked by valeur(): the top-level value is at depth 0 and each enclosing object or
// array adds one, so any value, scalar or container, that reaches depth 513 raises the error
// before more recursion.
constexpr int kProfondeurMax = 512;

// Single-pass recursive-descent reader over a borrowed string_view with one cursor i_; each
// parsing method starts at the cursor and leaves it just past what it consumed, so the text must
// outlive the reader.
class Lecteur {
 public:
  explicit Lecteur(std::string_view t) : t_(t) {}

  // Reads one value, then allows only whitespace; for "1 2" the value 1 is read and the error is
  // raised at offset 2.
  Valeur document() {
    Valeur v = valeur(0);
    espaces();
    if (i_ != t_.size()) erreur("texte en trop après la valeur");
    return v;
  }

  // Accepts only a lone JSON string, with optional whitespace around it, and returns it decoded.
  std::string texteSeul() {
    espaces();
    if (i_ >= t_.size() || t_[i_] != '"') erreur("texte attendu");
    std::string s = chaine();
    espaces();
    if (i_ != t_.size()) erreur("texte en trop après la valeur");
    return s;
  }

 private:
  [[noreturn]] void erreur(const std::string& quoi) const { throw ErreurJson(i_, quoi); }

  // Only the four JSON whitespace bytes; anything else, such as a form feed, stops the run and
  // then fails where a value or delimiter is expected.
  void espaces() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }

  // Advances only on a full match; substr clamps at the end, so a truncated word just fails, and
  // text after the word, as in "truex", is left for the caller's delimiter check.
  bool litMot(std::string_view mot) {
    if (t_.substr(i_, mot.size()) != mot) return false;
    i_ += mot.size();
    return true;
  }

  // Chooses the parser from the first byte; a leading '-' or digit goes to nombre(), which checks
  // the full grammar.
  Valeur valeur(int profondeur) {
    if (profondeur > kProfondeurMax) erreur("imbrication trop profonde");
    espaces();
    if (i_ >= t_.size()) erreur("valeur attendue");
    char c = t_[i_];
    if (c == '{') return objet(profondeur);
    if (c == '[') return tableau(profondeur);
    if (c == '"') return Valeur(chaine());
    if (c == '-' || (c >= '0' && c <= '9')) return nombre();
    if (litMot("true")) return Valeur(true);
    if (litMot("false")) return Valeur(false);
    if (litMot("null")) return Valeur();
    erreur("valeur attendue");
  }

  // Members are kept in source order and duplicate names are passed on to Valeur::objet as read;
  // after a ',' a quoted name is required, so "{\"a\":1,}" fails with "nom de membre attendu".
  Valeur objet(int profondeur) {
    ++i_;  // {
    std::vector<Membre> membres;
    espaces();
    if (i_ < t_.size() && t_[i_] == '}') {
      ++i_;
      return Valeur::objet();
    }
    for (;;) {
      espaces();
      if (i_ >= t_.size() || t_[i_] != '"') erreur("nom de membre attendu");
      std::string nom = chaine();
      espaces();
      if (i_ >= t_.size() || t_[i_] != ':') erreur("« : » attendu");
      ++i_;
      membres.emplace_back(std::move(nom), valeur(profondeur + 1));
      espaces();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == '}') {
        ++i_;
        return Valeur::objet(std::move(membres));
      }
      erreur("« , » ou « } » attendu");
    }
  }

  // After a ',' another value is required, so "[1,]" fails in valeur() with "valeur attendue".
  Valeur tableau(int profondeur) {
    ++i_;  // [
    std::vector<Valeur> elements;
    espaces();
    if (i_ < t_.size() && t_[i_] == ']') {
      ++i_;
      return Valeur::tableau();
    }
    for (;;) {
      elements.push_back(valeur(profondeur + 1));
      espaces();
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == ']') {
        ++i_;
        return Valeur::tableau(std::move(elements));
      }
      erreur("« , » ou « ] » attendu");
    }
  }

  // Validates the JSON number grammar but stores the exact slice, so "-0.50e+3" keeps its text;
  // "01" stops after the 0 and leaves the 1 for the caller to reject.
  Valeur nombre() {
    std::size_t debut = i_;
    auto chiffres = [&] {
      std::size_t d = i_;
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
      return i_ - d;
    };
    if (t_[i_] == '-') ++i_;
    if (i_ < t_.size() && t_[i_] == '0') ++i_;
    else if (chiffres() == 0) erreur("nombre mal formé");
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      if (chiffres() == 0) erreur("nombre mal formé");
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (chiffres() == 0) erreur("nombre mal formé");
    }
    return Valeur::nombre(std::string(t_.substr(debut, i_ - debut)));
  }

  // Reads exactly four hex digits of either case; "00e9" gives 0xE9.
  unsigned hex4() {
    if (i_ + 4 > t_.size()) erreur("séquence \\u incomplète");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else erreur("séquence \\u invalide");
    }
    return v;
  }

  // The cursor is on the opening quote; each pass copies a run of plain bytes in one append, then
  // handles the quote, backslash or control byte that ended it; bytes of 0x80 and above are copied
  // unchanged.
  std::string chaine() {
    ++i_;  // "
    std::string out;
    for (;;) {
      std::size_t debut = i_;
      while (i_ + 8 <= t_.size() && motOrdinaireJson(motA(t_.data() + i_))) i_ += 8;
      while (i_ < t_.size() && t_[i_] != '"' && t_[i_] != '\\' && static_cast<unsigned char>(t_[i_]) >= 0x20) ++i_;
      out.append(t_, debut, i_ - debut);
      if (i_ >= t_.size()) erreur("texte non terminé");
      char c = t_[i_++];
      if (c == '"') return out;
      if (c != '\\') erreur("caractère de contrôle dans un texte");
      if (i_ >= t_.size()) erreur("texte non terminé");
      char e = t_[i_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          char32_t cp = hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && t_.substr(i_, 2) == "\\u") {
            std::size_t retour = i_;
            i_ += 2;
            char32_t bas = hex4();
            if (bas >= 0xDC00 && bas <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (bas - 0xDC00);
            else i_ = retour;
          }
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
          appendUtf8(out, cp);
          break;
        }
        default: erreur("échappement inconnu");
      }
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

}  // namespace

// Each call builds a fresh reader, so no state is shared between documents.
Valeur Valeur::depuisJson(std::string_view texte) { return Lecteur(texte).document(); }

std::string lireTexteJson(std::string_view texte) { return Lecteur(texte).texteSeul(); }

}  // namespace ovrelia

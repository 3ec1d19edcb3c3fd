/*
 * Reads DXF text as pairs of lines: a group code, then its value. LecteurPaires walks texte_ with
 * a position and a line counter. suivante parses the code as an optional minus sign and 1 to 6
 * digits, and throws dxf.codeGroupe with the code's line number otherwise. nombre and entierDe
 * turn value text into numbers and return 0 for anything they cannot read.
 */
#include "imports/dxf/paires.hpp"

#include "core/messages.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace ovrelia::dxf {
namespace {

std::string_view rogner(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Lines are split on '\n' and a trailing '\r' is dropped, so CRLF files read the same. A last line
// with no newline is still returned.
bool LecteurPaires::ligneSuivante(std::string_view& l) {
  if (pos_ >= texte_.size()) return false;
  std::size_t fin = texte_.find('\n', pos_);
  if (fin == std::string_view::npos) fin = texte_.size();
  l = texte_.substr(pos_, fin - pos_);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  pos_ = fin + 1;
  ++ligne_;
  return true;
}

// A final code line with no value line ends reading with false, not an error. The value is an
// untrimmed view into the text. With at most 6 digits, n stays within 999999.
bool LecteurPaires::suivante(Paire& p) {
  std::string_view code;
  std::string_view valeur;
  if (!ligneSuivante(code)) return false;
  const std::size_t ligne = ligne_;
  if (!ligneSuivante(valeur)) return false;
  code = rogner(code);
  int n = 0;
  bool negatif = false;
  std::size_t i = 0;
  if (!code.empty() && code[0] == '-') {
    negatif = true;
    i = 1;
  }
  if (i == code.size() || code.size() - i > 6)
    throw DonneeInvalide("dxf.codeGroupe", {{"ligne", std::to_string(ligne)}});
  for (; i < code.size(); ++i) {
    if (code[i] < '0' || code[i] > '9') throw DonneeInvalide("dxf.codeGroupe", {{"ligne", std::to_string(ligne)}});
    n = n * 10 + (code[i] - '0');
  }
  p.code = negatif ? -n : n;
  p.valeur = valeur;
  p.ligne = ligne;
  return true;
}

// strtod needs a NUL-terminated string, hence the 64-byte copy; longer values give 0. Only the
// leading number is read, so "12abc" gives 12. NaN gives 0, but infinity is returned as is.
double nombre(std::string_view valeur) {
  valeur = rogner(valeur);
  if (valeur.empty() || valeur.size() > 63) return 0;
  char tampon[64];
  valeur.copy(tampon, valeur.size());
  tampon[valeur.size()] = '\0';
  char* fin = nullptr;
  const double v = std::strtod(tampon, &fin);
  if (fin == tampon || std::isnan(v)) return 0;
  return v;
}

// The negated comparison also rejects infinity and NaN. The cast truncates toward zero: "3.9"
// gives 3 and "-2.5" gives -2.
long long entierDe(std::string_view valeur) {
  const double v = nombre(valeur);
  if (!(std::abs(v) < 9e15)) return 0;
  return static_cast<long long>(v);
}

}  // namespace ovrelia::dxf

// The DXF text read as (group code, value) pairs, two lines at a time, without
// copying: values are views into the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace ovrelia::dxf {

struct Paire {
  int code = 0;
  std::string_view valeur;  // the value line without its line end
  std::size_t ligne = 0;    // 1-based line of the group code
};

class LecteurPaires {
 public:
  explicit LecteurPaires(std::string_view texte) : texte_(texte) {}
  // The next pair; false at the end (a trailing odd line is ignored).
  // Throws DonneeInvalide (dxf.codeGroupe) on a group code that is not an integer.
  bool suivante(Paire& p);

 private:
  bool ligneSuivante(std::string_view& l);
  std::string_view texte_;
  std::size_t pos_ = 0;
  std::size_t ligne_ = 0;
};

// A value as a number: 0 when missing or unreadable; never NaN.
double nombre(std::string_view valeur);
long long entierDe(std::string_view valeur);

}  // namespace ovrelia::dxf

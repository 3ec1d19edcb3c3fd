// Reading a cell text as a number, and writing a spreadsheet's binary number as decimal text.
#pragma once

#include "core/decimal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

enum class GenreValeur { Vide, PourMemoire, Nombre, Illisible };

struct ValeurLue {
  GenreValeur genre = GenreValeur::Vide;
  std::string valeur;  // nombre: the decimal text; illisible: the trimmed text
};

// Blank or a lone dash: vide; PM, P.M., p m: pour mémoire; a number with
// blanks as thousands separators and a comma or point as decimal mark (with
// both, the last one is the decimal mark and the other must group by three):
// nombre; anything else illisible.
ValeurLue lireValeur(std::optional<std::string_view> texte);
std::string_view nomGenre(GenreValeur g);

// Rounded to 15 significant digits, plain decimal, no trailing zero; empty for a non-finite number.
std::string nombreEnTexte(double x);

}  // namespace ovrelia

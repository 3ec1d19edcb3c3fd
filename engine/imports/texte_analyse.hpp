// The text form in which a read document is handed to an analyser: one line
// per row, a header line per sheet, the sample of the first pass and the
// blocks of the second.
#pragma once

#include "imports/document.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

inline constexpr std::size_t kTailleBloc = 250;

// "L40 | A[g]:II | B[g,f]:MAÇONNERIE | E:1250{=C40*D40}"
std::string ligneEnTexte(const LigneLue& ligne);
// "## Feuille 0 « DQE » — 120 lignes non vides" (with " (MASQUÉE)" after the name for a hidden sheet)
std::string enteteFeuille(const FeuilleLue& feuille, std::size_t index);
// The first 45 rows, the first 25 rows that speak of totals and the last 12 of each sheet.
std::string echantillonDocument(const DocumentLu& document);
// Consecutive slices of a sheet's rows; the last may be shorter.
std::vector<std::span<const LigneLue>> blocsFeuille(const FeuilleLue& feuille, std::size_t taille = kTailleBloc);

// The text cut to `limite` characters: the first limite - 1 and "…".
std::string couper(std::string_view texte, std::size_t limite);

}  // namespace ovrelia

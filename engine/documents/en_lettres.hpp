// Whole numbers and amounts written in French or English words, as bid
// documents state the amount with tax.
#pragma once

#include "core/decimal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

// French for "fr", English for any other language. Throws CalcError for a
// negative or fractional value.
std::string enLettres(const Decimal& nombre, std::string_view langue);

// "Arrêté le présent devis à la somme de ... ." (or its English form); with
// `piece` "decompte", the sentence of a progress statement ("Arrêté le présent
// décompte ..."). None when the interface language is neither "fr" nor "en".
std::optional<std::string> montantEnLettres(const Decimal& montant, std::string_view devise, int decimales,
                                            std::string_view langue, std::string_view piece = "devis");

}  // namespace ovrelia

// Calendar dates YYYY-MM-DD on the proleptic Gregorian calendar, as day counts.
#pragma once

#include <cstddef>
#include <string_view>

namespace ovrelia {

// Days since 1970-01-01.
long long joursDepuisEpoque(long long annee, unsigned mois, unsigned jour);
void dateDepuisJours(long long jours, int& annee, unsigned& mois, unsigned& jour);

// Reads the YYYY-MM-DD at the start of `texte` (a timestamp may follow); a
// date that does not exist (31 April) is refused rather than moved.
bool lireDate(std::string_view texte, int& annee, int& mois, int& jour);

// The `n` decimal digits of `texte` at `pos` as a number; false when any is missing or not a digit.
bool lireChiffres(std::string_view texte, std::size_t pos, std::size_t n, int& valeur);

}  // namespace ovrelia

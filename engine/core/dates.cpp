/*
 * Converts between proleptic Gregorian dates and a signed count of days from the epoch. It works
 * in 400-year eras of 146097 days, with years shifted to start in March so that the leap day falls
 * last. lireDate reads the fields with lireChiffres, then checks the date by a round trip through
 * both conversions.
 */
#include "core/dates.hpp"

namespace ovrelia {

long long joursDepuisEpoque(long long y, unsigned m, unsigned d) {
  // January and February count as the last months of the previous year, so the leap day ends the
  // shifted year and never moves the other months.
  y -= m <= 2;
  // Floor division for negative years: year -1 falls in era -1, not era 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the shifted year, 0 for the first of March; the 153/5 formula gives the running total
  // of the 31/30-day pattern from March on. For month 1 (shifted month 10): 1532/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Trace for y 1970, m 1, d 1: y becomes 1969, era 4, yoe 369, doy 306, doe 135080; 4*146097 +
  // 135080 = 719468, so the result is 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void dateDepuisJours(long long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Year of the era from the day of the era, corrected for the leap days of the 4-, 100- and
  // 400-year cycles, so the last day of a leap year stays in its own year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // After the March-based shift, months 1 and 2 belong to the next civil year.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool lireChiffres(std::string_view s, std::size_t pos, std::size_t n, int& valeur) {
  if (pos + n > s.size()) return false;
  valeur = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    // Only ASCII digits are accepted; a sign or a space is refused.
    if (s[i] < '0' || s[i] > '9') return false;
    valeur = valeur * 10 + (s[i] - '0');
  }
  return true;
}

bool lireDate(std::string_view s, int& y, int& m, int& d) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  if (!lireChiffres(s, 0, 4, y) || !lireChiffres(s, 5, 2, m) || !lireChiffres(s, 8, 2, d)) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  int yy;
  unsigned mm, dd;
  dateDepuisJours(joursDepuisEpoque(y, static_cast<unsigned>(m), static_cast<unsigned>(d)), yy, mm, dd);
  // A day that does not exist rolls over in the round trip: day 31 of month 4 comes back as day 1
  // of month 5, so the comparison fails.
  return static_cast<int>(mm) == m && static_cast<int>(dd) == d;
}

}  // namespace ovrelia

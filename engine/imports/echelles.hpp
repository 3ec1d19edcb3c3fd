// Scales written on a plan page (1:50, 1/100, 1/4" = 1'-0"), page calibrations
// and the value of a measure pointed on a page.
#pragma once

#include "core/decimal.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

struct EchelleLue {
  long long denominateur = 0;
  long long nombre = 0;  // how many times the page writes it
};

// The scales of a page's text items (each searched separately), by decreasing
// count, first found first among equals. A date (1/12/2024) or an inch fraction
// (1/8") is not a scale.
std::vector<EchelleLue> echellesDansTextes(const std::vector<std::string>& textes);

// A page's calibration: drawn at 1:denominateur, or an étalon (a distance in page
// units and its real length in metres). Texts typed by the user, decimal comma accepted.
struct Calibration {
  std::string type;  // plan, etalon
  std::string denominateur;
  double points = 0;
  std::string metres;
};

// Metres per page unit (1/72 inch); none for an unreadable or non-positive entry.
std::optional<Decimal> metresParUnite(const Calibration& c);

struct PointPage {
  double x = 0;
  double y = 0;
};

// The value of a measure: comptage → the number of points; longueur → the open
// polyline's length, surface → the closed polygon's area, in m or m² (3 decimals)
// with the page's factor; none without factor.
std::optional<std::string> valeurMesurePage(const std::string& type, const std::vector<PointPage>& points,
                                            const std::optional<Decimal>& facteur);

}  // namespace ovrelia

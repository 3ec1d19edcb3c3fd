// Plan measures (DXF totals, points on a PDF page) into the take-off: one lot,
// one poste and one measurement line per chosen measure.
#pragma once

#include "imports/fusion.hpp"
#include "takeoff/metre.hpp"

#include <string>
#include <vector>

namespace ovrelia {

struct MesureChoisie {
  std::string cle;          // the plan measure's key, kept as the line's referencePlan
  std::string nature;       // longueur, contours, hachures, blocs
  std::string valeur;       // decimal text: m, m² or a count
  std::string designation;  // the poste's
  std::string hauteur;      // longueur only: makes the poste m²
  std::string coefficient;  // multiplier, empty for none
  std::string reference;    // the line's designation ("Calque « Murs »")
};

// The poste's unit for a measure: u, ml, or m².
std::string uniteMesure(const MesureChoisie& m);

// Nothing changes without measures. Throws DonneeInvalide (import.mesureInvalide) for an
// unknown nature, a value, height or coefficient that is not a decimal, or a blank designation.
Valeur fusionnerMesures(const Valeur& metre, const std::vector<MesureChoisie>& mesures, ModeImport mode,
                        const std::string& lot, const GenerateurId& nouvelId);

}  // namespace ovrelia

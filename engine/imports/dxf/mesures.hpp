// From a read plan to what the estimator chooses from: the drawing unit, the
// totals per layer within a zone, the measures in metres and their suggestions.
#pragma once

#include "imports/dxf/plan.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia::dxf {

// The framing box (`cadre`) and the overall box (`boite`) set on the plan.
void cadrer(PlanDxf& plan);

// $INSUNITS when it is a unit the screen offers (1, 2, 4, 5, 6, 14), else guessed from the framing box's larger side.
int uniteEnUsage(const PlanDxf& plan);
// Metres per drawing unit for an $INSUNITS code (1 for a code outside the table), as decimal text.
const char* facteurUnite(int code);

struct ResumeCalque {
  std::string nom;
  std::map<std::string, long long> objets;  // per entity type
  double longueurOuverte = 0;
  double perimetreContours = 0;
  double surfaceContours = 0;
  long long nombreContours = 0;
  double surfaceHachures = 0;
  long long nombreHachures = 0;
  std::map<std::string, long long> blocs;
  std::vector<std::string> textes;  // at most 50, distinct
};

// Objects whose box centre lies in the zone (every object without zone), per layer, sorted by name.
std::vector<ResumeCalque> totaliser(const PlanDxf& plan, const std::optional<Boite>& zone);

struct MesurePlan {
  std::string cle;
  std::string calque;
  std::string nature;  // longueur, contours, hachures, blocs
  std::string valeur;  // decimal text: m, m² or a count
  long long objets = 0;
  std::string bloc;        // blocs: the name, "*" for the anonymous ones
  std::string famille;     // empty without family
  bool habillage = false;  // its layer is a dressing layer (dimensions, texts, furniture...)
  bool suggeree = false;
};

std::vector<MesurePlan> mesurer(const std::vector<ResumeCalque>& calques, int unite);

// The family of a layer (or block) name, empty when none; whether a layer holds dressing.
std::string familleDe(std::string_view nom);
bool calqueDHabillage(std::string_view nom);

}  // namespace ovrelia::dxf

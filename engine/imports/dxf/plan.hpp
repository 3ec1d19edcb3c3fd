// A DXF drawing as the reader leaves it: the model-space objects with their
// measures in drawing units and the display geometry of the preview.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ovrelia::dxf {

using Boite = std::array<double, 4>;  // min x, min y, max x, max y

enum class Nature : std::uint8_t { Trace, Contour, Hachure, Bloc, Texte };
const char* nomNature(Nature n);

struct ObjetPlan {
  std::uint32_t calque = 0;  // index in PlanDxf::calques
  std::uint32_t type = 0;    // index in PlanDxf::types
  Nature nature = Nature::Trace;
  double longueur = 0;
  double surface = 0;
  Boite boite{};
  std::int32_t bloc = -1;   // inserts: index in PlanDxf::blocs
  std::int64_t fois = 0;    // inserts: copies
  std::int32_t texte = -1;  // texts: index in PlanDxf::textes
  // Display geometry: polylines in PlanDxf::traces, from `debutTraces` for `nbTraces` entries.
  std::uint32_t debutTraces = 0;
  std::uint32_t nbTraces = 0;
};

// One display polyline: `nbPoints` points from `debut` in PlanDxf::points (x, y
// relative to PlanDxf::origine, so that floats keep the detail of far coordinates).
struct Trace {
  std::uint32_t debut = 0;
  std::uint32_t nbPoints = 0;
};

struct PlanDxf {
  std::string version;
  int unites = 0;
  std::vector<ObjetPlan> objets;
  long long objetsEspacePapier = 0;
  Boite boite{};
  Boite cadre{};
  std::vector<std::string> calques;
  std::vector<std::string> types;
  std::vector<std::string> blocs;
  std::vector<std::string> textes;
  std::vector<Trace> traces;
  std::vector<float> points;
  std::array<double, 2> origine{};
  // Blocks inserted into themselves (their drawing stops at the loop).
  std::vector<std::string> blocsImbriques;
};

}  // namespace ovrelia::dxf

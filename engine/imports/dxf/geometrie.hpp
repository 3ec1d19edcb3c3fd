// Plane geometry of the drawing's entities: polylines with bulges, arcs,
// ellipses, affine placements (object coordinate systems, block insertions).
#pragma once

#include <vector>

namespace ovrelia::dxf {

struct Pt {
  double x = 0;
  double y = 0;
};

struct Sommet {
  double x = 0;
  double y = 0;
  double bulge = 0;
};

struct LongueurSurface {
  double longueur = 0;
  double surface = 0;  // signed: positive counter-clockwise
};

inline constexpr double kPi = 3.14159265358979323846;

// Length and signed area of a polyline whose segments may be arcs (bulge = tan of a quarter of the arc's angle).
LongueurSurface mesurerPolyligne(const std::vector<Sommet>& s, bool ferme);

// Display points of the same polyline: bulged segments as arcs of at most 10° per step (at least 2 steps).
void dessinerPolyligne(const std::vector<Sommet>& s, bool ferme, std::vector<Pt>& sortie);

// Points along a circular arc from `debut` to `debut + balayage` (radians), end included.
void dessinerArc(Pt centre, double rayon, double debut, double balayage, std::vector<Pt>& sortie);

// Ramanujan's perimeter of the ellipse with semi-axes a and b, prorated to the sweep (radians).
double longueurEllipse(double a, double b, double balayage);

// x' = a x + b y + e, y' = c x + d y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Pt operator()(Pt p) const { return {a * p.x + b * p.y + e, c * p.x + d * p.y + f}; }
  Affine operator*(const Affine& o) const;  // this after o
  static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine rotation(double radians);
  static Affine echelle(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

// The plan view of an object coordinate system with extrusion (nx, ny, nz) at elevation z
// (the arbitrary axis rule): the identity for (0, 0, 1), x mirrored for (0, 0, -1).
Affine depuisSco(double nx, double ny, double nz, double z);

}  // namespace ovrelia::dxf

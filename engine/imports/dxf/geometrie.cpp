/*
 * Plane geometry for DXF entities. mesurerPolyligne gives a polyline's length and signed shoelace
 * area, with bulged segments counted as circular arcs. dessinerPolyligne turns the same vertices
 * into display points and uses dessinerArc for the arcs. longueurEllipse approximates an elliptic
 * length. Affine composes placements, and depuisSco builds the plan projection of an object
 * coordinate system.
 */
#include "imports/dxf/geometrie.hpp"

#include <algorithm>
#include <cmath>

namespace ovrelia::dxf {

// Fewer than two vertices give zero length and area. For example, bulge 1 gives theta = 4 atan 1 =
// π, a half circle. On a chord of 2 the radius is 1, the length is π, and the segment area is 1/2
// · (π − sin π) = π/2.
LongueurSurface mesurerPolyligne(const std::vector<Sommet>& s, bool ferme) {
  LongueurSurface r;
  const std::size_t n = s.size();
  if (n < 2) return r;
  const std::size_t segments = ferme ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Sommet& p = s[i];
    const Sommet& q = s[(i + 1) % n];
    const double corde = std::hypot(q.x - p.x, q.y - p.y);
    r.surface += (p.x * q.y - q.x * p.y) / 2;
    if (p.bulge != 0 && corde > 0) {
      const double theta = 4 * std::atan(std::abs(p.bulge));
      const double rayon = corde / (2 * std::sin(theta / 2));
      r.longueur += rayon * theta;
      // The segment area takes the bulge's sign, so arcs bulging one way add to the chord
      // polygon's area and arcs bulging the other way subtract from it.
      r.surface += (p.bulge > 0 ? 1 : -1) * (rayon * rayon / 2) * (theta - std::sin(theta));
    } else {
      r.longueur += corde;
    }
  }
  return r;
}

void dessinerArc(Pt centre, double rayon, double debut, double balayage, std::vector<Pt>& sortie) {
  // The steps are 10° each, at least 2 and at most 720, giving n + 1 points with both ends
  // included. A full circle gives 36 steps and 37 points.
  const double pas = 10.0 * kPi / 180;
  const double etapes = std::max(2.0, std::ceil(std::abs(balayage) / pas));
  const int n = static_cast<int>(std::min(etapes, 720.0));
  for (int k = 0; k <= n; ++k) {
    const double t = debut + balayage * k / n;
    sortie.push_back({centre.x + rayon * std::cos(t), centre.y + rayon * std::sin(t)});
  }
}

void dessinerPolyligne(const std::vector<Sommet>& s, bool ferme, std::vector<Pt>& sortie) {
  const std::size_t n = s.size();
  if (n == 0) return;
  sortie.push_back({s[0].x, s[0].y});
  const std::size_t segments = ferme ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Sommet& p = s[i];
    const Sommet& q = s[(i + 1) % n];
    const double corde = std::hypot(q.x - p.x, q.y - p.y);
    if (p.bulge != 0 && corde > 0) {
      // The arc's centre lies on the chord's bisector; its sweep is 4 atan(bulge), signed.
      const double theta = 4 * std::atan(p.bulge);
      const double rayon = corde / (2 * std::sin(std::abs(theta) / 2));
      const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
      // h is the distance from the chord's midpoint to the centre. std::max keeps a rounding error
      // from making the square root of a negative number.
      const double h = std::sqrt(std::max(0.0, rayon * rayon - corde * corde / 4));
      const double ux = -(q.y - p.y) / corde, uy = (q.x - p.x) / corde;  // left normal
      // Bulge > 0 turns left (counter-clockwise): the centre is on the left when the arc is under half a turn.
      const double cote = (p.bulge > 0) == (std::abs(theta) < kPi) ? 1 : -1;
      const Pt centre{mx + cote * h * ux, my + cote * h * uy};
      const double debut = std::atan2(p.y - centre.y, p.x - centre.x);
      std::vector<Pt> arc;
      dessinerArc(centre, rayon, debut, theta, arc);
      // The arc's first and last points coincide with p and q, which are pushed separately, so
      // only the interior points are inserted.
      sortie.insert(sortie.end(), arc.begin() + 1, arc.end() - 1);
    }
    sortie.push_back({q.x, q.y});
  }
}

// Ramanujan's second approximation with h = ((a−b)/(a+b))². For a circle a = b, h is 0 and the
// length reduces to a · balayage.
double longueurEllipse(double a, double b, double balayage) {
  if (a + b <= 0) return 0;
  const double h = std::pow((a - b) / (a + b), 2);
  return kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))) * balayage / (2 * kPi);
}

// Applying the product to a point gives this(o(p)), so in a chain the rightmost matrix acts first.
Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + b * o.c, a * o.b + b * o.d,     c * o.a + d * o.c,
          c * o.b + d * o.d, a * o.e + b * o.f + e, c * o.e + d * o.f + f};
}

// Counter-clockwise rotation by the angle in radians.
Affine Affine::rotation(double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return {c, -s, s, c, 0, 0};
}

// A zero or NaN normal, or one already along +Z, gives the identity. Otherwise Ax follows the
// arbitrary axis rule and By is the y of N × Ax. Only the x and y of each axis are kept, which
// drops world Z. For (0,0,−1), Ax = (−1,0,0) and By = 1, so x is mirrored.
Affine depuisSco(double nx, double ny, double nz, double z) {
  const double longueur = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(longueur > 0) || (nx == 0 && ny == 0 && nz > 0)) return {1, 0, 0, 1, 0, 0};
  nx /= longueur, ny /= longueur, nz /= longueur;
  // Ax = (Wy or Wz) x N, normalised; Ay = N x Ax.
  double ax, ay, az;
  if (std::abs(nx) < 1.0 / 64 && std::abs(ny) < 1.0 / 64) {
    ax = nz, ay = 0, az = -nx;  // (0,1,0) x N
  } else {
    ax = -ny, ay = nx, az = 0;  // (0,0,1) x N
  }
  const double la = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= la, ay /= la, az /= la;
  const double bx = ny * az - nz * ay, by = nz * ax - nx * az;
  return {ax, bx, ay, by, z * nx, z * ny};
}

}  // namespace ovrelia::dxf

/*
 * Computes exact quantities for elements whose Body representation consists only of IFC extruded
 * area solids, each extruded square to its profile plane. aireProfil gives the exact area of each
 * supported parametric profile, and airePolyligne gives it for arbitrary closed polylines.
 * quantitesDuProfil adds up area × depth to get volume and uses placement rotations to decide
 * whether top, bottom and lateral faces can be derived. Rotations are composed in doubles along
 * the IFCLOCALPLACEMENT chain and cached per placement in CacheProfils. Any unsupported item
 * leaves the element's quantities empty, so the mesh measurements are used instead.
 */
#include "imports/ifc/profils.hpp"

#include "imports/ifc/lecture_step.hpp"

#include <array>
#include <cmath>
#include <unordered_map>

namespace ovrelia {

namespace {

// Parsed once on first use and then shared by every area formula, so circles and fillets stay in
// exact decimal arithmetic.
const Decimal& pi() {
  static const Decimal p = Decimal::parse("3.141592653589793238462643383279502884197");
  return p;
}

// 1 − π/4: what a quarter-circle fillet of radius 1 adds to (or a rounded edge takes from) a square corner.
Decimal coin() { return Decimal(1) - pi() / Decimal(4); }

Decimal carre(const Decimal& d) { return d * d; }

// The parameters n.. of a profile, zero where optional and absent; none when a
// required one is missing or any is negative.
std::optional<std::vector<Decimal>> parametres(const InstanceStep& p, std::size_t debut, std::size_t requis,
                                               std::size_t optionnels) {
  // Reads attributes debut … debut+requis+optionnels−1 in order. For example, (p, 3, 2, 0) yields
  // attributes 3 and 4, and the formulas index the result from 0.
  std::vector<Decimal> v;
  for (std::size_t i = 0; i < requis + optionnels; ++i) {
    const auto x = nombreAttribut(p, debut + i);
    // Only the first requis positions are mandatory; a missing optional one becomes 0, which the
    // callers read as "no fillet", "no lip" or "width equals depth".
    if (!x && i < requis) return std::nullopt;
    // Any negative dimension rejects the whole profile, so no formula has to cope with negative
    // values.
    if (x && x->isNegative()) return std::nullopt;
    v.push_back(x.value_or(Decimal(0)));
  }
  return v;
}

// Slopes of tapered flanges are not parametric rectangles: left to the mesh.
bool sansPente(const InstanceStep& p, std::size_t debut, std::size_t fin) {
  // The range is inclusive and absent attributes count as zero; any non-zero slope sends the
  // profile to the mesh.
  for (std::size_t i = debut; i <= fin; ++i)
    if (const auto x = nombreAttribut(p, i); x && !x->isZero()) return false;
  return true;
}

// Extents of a parametric profile along its own x and y.
std::optional<std::pair<Decimal, Decimal>> etendueProfil(const InstanceStep& p) {
  // Returns (extent along profile x, extent along profile y). These feed only the length and
  // lateral-surface estimates, not the area.
  const std::string_view t = p.type;
  if (t == "IFCRECTANGLEPROFILEDEF" || t == "IFCROUNDEDRECTANGLEPROFILEDEF" || t == "IFCRECTANGLEHOLLOWPROFILEDEF") {
    const auto v = parametres(p, 3, 2, 0);
    if (v) return std::pair((*v)[0], (*v)[1]);
  } else if (t == "IFCCIRCLEPROFILEDEF" || t == "IFCCIRCLEHOLLOWPROFILEDEF") {
    const auto v = parametres(p, 3, 1, 0);
    // A circle's extent is its diameter on both axes; for example, radius 0.15 gives (0.3, 0.3).
    if (v) return std::pair((*v)[0] * Decimal(2), (*v)[0] * Decimal(2));
  } else if (t == "IFCISHAPEPROFILEDEF") {
    const auto v = parametres(p, 3, 2, 0);
    if (v) return std::pair((*v)[0], (*v)[1]);
  } else if (t == "IFCLSHAPEPROFILEDEF") {
    const auto v = parametres(p, 3, 1, 1);
    // An L with no width is equal-legged, so its depth stands for both extents.
    if (v) return std::pair((*v)[1].isZero() ? (*v)[0] : (*v)[1], (*v)[0]);
  } else if (t == "IFCTSHAPEPROFILEDEF" || t == "IFCUSHAPEPROFILEDEF" || t == "IFCCSHAPEPROFILEDEF") {
    const auto v = parametres(p, 3, 2, 0);
    // For T, U and C shapes the first parameter is the depth, along y, and the second the flange
    // width, along x, hence the swap.
    if (v) return std::pair((*v)[1], (*v)[0]);
  } else if (t == "IFCZSHAPEPROFILEDEF") {
    const auto v = parametres(p, 3, 2, 0);
    // A Z shape's two flanges point to opposite sides, so the x extent is twice the flange width.
    if (v) return std::pair((*v)[1] * Decimal(2), (*v)[0]);
  }
  return std::nullopt;
}

// Area enclosed by a closed polyline of 2D points (shoelace), exact.
std::optional<Decimal> airePolyligne(const FichierStep& f, std::uint64_t courbe) {
  const auto c = f.instance(courbe);
  if (!c || c->type != "IFCPOLYLINE") return std::nullopt;
  std::vector<std::pair<Decimal, Decimal>> points;
  for (const std::uint64_t id : refsAttribut(*c, 0)) {
    const auto p = f.instance(id);
    if (!p || p->type != "IFCCARTESIANPOINT" || p->attributs.empty()) return std::nullopt;
    const auto& xy = p->attributs[0].liste;
    if (xy.size() < 2) return std::nullopt;
    const auto x = nombreDe(&xy[0]), y = nombreDe(&xy[1]);
    if (!x || !y) return std::nullopt;
    points.emplace_back(*x, *y);
  }
  if (points.size() < 3) return std::nullopt;
  // Shoelace sum of cross products of consecutive points, wrapping from the last point back to the
  // first. A repeated closing point adds a zero term. For the square (0,0),(2,0),(2,2),(0,2) the
  // terms are 0, 4, 4, 0, so the area is 8/2 = 4. abs makes the result independent of winding
  // direction.
  Decimal somme(0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& a = points[i];
    const auto& b = points[(i + 1) % points.size()];
    somme += a.first * b.second - b.first * a.second;
  }
  return (somme.abs() / Decimal(2)).rounded();
}

using Vec = std::array<double, 3>;

Vec normer(Vec v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero or near-zero vector stays zero instead of being divided by almost nothing.
  if (n < 1e-12) return {0, 0, 0};
  return {v[0] / n, v[1] / n, v[2] / n};
}
Vec vectoriel(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double scalaire(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::optional<Vec> direction(const FichierStep& f, std::optional<std::uint64_t> id) {
  if (!id) return std::nullopt;
  const auto d = f.instance(*id);
  if (!d || d->type != "IFCDIRECTION" || d->attributs.empty()) return std::nullopt;
  Vec v{0, 0, 0};
  const auto& l = d->attributs[0].liste;
  // Components are converted through text into doubles. Missing ones stay 0 and any beyond the
  // third are ignored, so a 2D direction lies in the xy plane.
  for (std::size_t i = 0; i < l.size() && i < 3; ++i)
    if (const auto x = nombreDe(&l[i])) v[i] = std::stod(x->toString());
  return normer(v);
}

// The axes (x, y, z as columns) of an IFCAXIS2PLACEMENT3D; identity when absent.
struct Repere {
  // axes[i] is the image of basis vector i, so applique returns Σ axes[i]·v[i], and compose(local)
  // gives this rotation applied after local's.
  std::array<Vec, 3> axes{Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}};
  Vec applique(const Vec& v) const {
    Vec r{0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) r[k] += axes[i][k] * v[i];
    return r;
  }
  Repere compose(const Repere& local) const {
    Repere r;
    for (int i = 0; i < 3; ++i) r.axes[i] = applique(local.axes[i]);
    return r;
  }
};

Repere repere(const FichierStep& f, std::optional<std::uint64_t> id) {
  Repere r;
  if (!id) return r;
  const auto p = f.instance(*id);
  if (!p || p->type != "IFCAXIS2PLACEMENT3D") return r;
  // Only the rotation is kept; the placement's location is ignored because only directions and
  // areas are measured.
  const Vec z = direction(f, refAttribut(*p, 1)).value_or(Vec{0, 0, 1});
  // If no reference x is given, world x is used, or world y when z is nearly along x, so the
  // default never coincides with z.
  Vec x = direction(f, refAttribut(*p, 2)).value_or(std::abs(z[0]) > 0.9 ? Vec{0, 1, 0} : Vec{1, 0, 0});
  const double d = scalaire(x, z);
  // Removes the part of x along z and renormalises, then y = z × x completes a right-handed frame.
  x = normer({x[0] - d * z[0], x[1] - d * z[1], x[2] - d * z[2]});
  r.axes = {x, vectoriel(z, x), z};
  return r;
}

}  // namespace

struct CacheProfils::Donnees {
  // World rotation of each IFCLOCALPLACEMENT already resolved, keyed by its instance number, so
  // elements sharing a storey or placement reuse it.
  std::unordered_map<std::uint64_t, Repere> placements;
};
CacheProfils::CacheProfils() : d(std::make_unique<Donnees>()) {}
CacheProfils::~CacheProfils() = default;

namespace {

// The rotation of an element's placement in the world (IFCLOCALPLACEMENT chain).
Repere repereDuPlacement(const FichierStep& f, std::optional<std::uint64_t> placement, CacheProfils& cache) {
  if (!placement) return {};
  const std::uint64_t depart = *placement;
  if (const auto it = cache.d->placements.find(depart); it != cache.d->placements.end()) return it->second;
  std::vector<Repere> chaine;
  Repere r;
  // Climbs through PlacementRelTo (attribute 0) for at most 50 levels. It stops at a cached
  // ancestor, whose world rotation becomes the base, or at a non-local or missing placement, which
  // is treated as the world with identity.
  for (int pas = 0; placement && pas < 50; ++pas) {
    if (const auto connu = cache.d->placements.find(*placement); connu != cache.d->placements.end()) {
      r = connu->second;
      break;
    }
    const auto p = f.instance(*placement);
    if (!p || p->type != "IFCLOCALPLACEMENT") break;
    chaine.push_back(repere(f, refAttribut(*p, 1)));
    placement = refAttribut(*p, 0);
  }
  // Composes from the outermost level inward. For placement A relative to B relative to nothing,
  // chaine = [RA, RB] and r = RB·RA. Only the starting placement is cached, not the intermediate
  // ones.
  for (auto it = chaine.rbegin(); it != chaine.rend(); ++it) r = r.compose(*it);
  cache.d->placements.emplace(depart, r);
  return r;
}

// The direction of the profile's own x axis in its plane (IFCAXIS2PLACEMENT2D).
Vec axeXDuProfil(const FichierStep& f, const InstanceStep& profil) {
  // Attribute 2 is the profile's 2D position and its attribute 1 the reference direction; without
  // either, the profile's x is the plane's x.
  const auto pos = f.instance(refAttribut(profil, 2).value_or(0));
  if (!pos || pos->type != "IFCAXIS2PLACEMENT2D") return {1, 0, 0};
  const auto d = direction(f, refAttribut(*pos, 1));
  return d ? *d : Vec{1, 0, 0};
}

}  // namespace

std::optional<Decimal> aireProfil(const InstanceStep& p) {
  const std::string_view t = p.type;
  std::optional<Decimal> a;
  if (t == "IFCRECTANGLEPROFILEDEF") {
    if (const auto v = parametres(p, 3, 2, 0)) a = (*v)[0] * (*v)[1];
  } else if (t == "IFCROUNDEDRECTANGLEPROFILEDEF") {
    // Each rounded corner removes a square of side r minus a quarter disc. For 2 × 1 with r = 0.1
    // the area is 2 − 4 × 0.2146 × 0.01 ≈ 1.99142.
    if (const auto v = parametres(p, 3, 3, 0)) a = (*v)[0] * (*v)[1] - Decimal(4) * coin() * carre((*v)[2]);
  } else if (t == "IFCRECTANGLEHOLLOWPROFILEDEF") {
    if (const auto v = parametres(p, 3, 3, 2)) {
      const auto& [x, y, e, ri, re] = std::tie((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4]);
      const Decimal deux(2);
      // The outer rectangle, rounded at re, minus the inner rectangle shrunk by twice the wall on
      // each axis, rounded at ri.
      a = x * y - Decimal(4) * coin() * carre(re) - ((x - deux * e) * (y - deux * e) - Decimal(4) * coin() * carre(ri));
    }
  } else if (t == "IFCCIRCLEPROFILEDEF") {
    if (const auto v = parametres(p, 3, 1, 0)) a = pi() * carre((*v)[0]);
  } else if (t == "IFCCIRCLEHOLLOWPROFILEDEF") {
    // π(r² − (r − t)²): the annulus between the outer radius and the bore.
    if (const auto v = parametres(p, 3, 2, 0)) a = pi() * (carre((*v)[0]) - carre((*v)[0] - (*v)[1]));
  } else if (t == "IFCELLIPSEPROFILEDEF") {
    if (const auto v = parametres(p, 3, 2, 0)) a = pi() * (*v)[0] * (*v)[1];
  } else if (t == "IFCISHAPEPROFILEDEF") {
    // b, h, web, flange, fillet radius; flange edge radii and slopes (IFC4) only when zero.
    if (const auto v = parametres(p, 3, 4, 1); v && sansPente(p, 8, 9)) {
      const auto& [b, h, tw, tf, r] = std::tie((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4]);
      // Two flanges plus the web between them, with the four web-to-flange fillets each adding a
      // square-corner remainder of r².
      a = Decimal(2) * b * tf + (h - Decimal(2) * tf) * tw + Decimal(4) * coin() * carre(r);
    }
  } else if (t == "IFCLSHAPEPROFILEDEF") {
    if (const auto v = parametres(p, 3, 1, 4); v && sansPente(p, 8, 8)) {
      const Decimal d = (*v)[0], b = (*v)[1].isZero() ? (*v)[0] : (*v)[1], e = (*v)[2], r = (*v)[3], re = (*v)[4];
      // Two legs of thickness e overlap in an e × e square, hence d + b − e. The root fillet adds
      // area and the two leg-end rounds remove it. A zero thickness is absent, so no area is
      // given.
      if (!e.isZero()) a = e * (d + b - e) + coin() * (carre(r) - Decimal(2) * carre(re));
    }
  } else if (t == "IFCTSHAPEPROFILEDEF") {
    if (const auto v = parametres(p, 3, 4, 3); v && sansPente(p, 10, 11)) {
      const auto& [d, b, tw, tf, r, rf, rw] = std::tie((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5], (*v)[6]);
      // Flange plus web below it, with two root fillets added and two flange-edge and two web-edge
      // rounds removed.
      a = b * tf + (d - tf) * tw + Decimal(2) * coin() * (carre(r) - carre(rf) - carre(rw));
    }
  } else if (t == "IFCUSHAPEPROFILEDEF" || t == "IFCZSHAPEPROFILEDEF") {
    // The Z shape is taken without a slope check; the U shape requires its flange slope, attribute
    // 9, to be zero.
    if (const auto v = parametres(p, 3, 4, 2); v && (t == "IFCZSHAPEPROFILEDEF" || sansPente(p, 9, 9))) {
      const auto& [d, b, tw, tf, r, re] = std::tie((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5]);
      a = Decimal(2) * b * tf + (d - Decimal(2) * tf) * tw + Decimal(2) * coin() * (carre(r) - carre(re));
    }
  } else if (t == "IFCCSHAPEPROFILEDEF") {
    // Cold-formed channel of constant thickness with lips (girth), bent at the internal radius.
    if (const auto v = parametres(p, 3, 3, 2)) {
      const auto& [d, b, e, g, ri] = std::tie((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4]);
      const Decimal coins = g.isZero() ? Decimal(2) : Decimal(4);
      // The strip length times its thickness, with the corner squares counted once. For d = 0.2, b
      // = 0.1, e = 0.002 and no lips this is 0.002 × 0.396 = 0.000792.
      const Decimal droit = g.isZero() ? e * (d + Decimal(2) * b - Decimal(2) * e)
                                       : e * (d + Decimal(2) * b + Decimal(2) * g - Decimal(4) * e);
      // Bends rounded at the internal radius (outer radius ri + e); sharp when none is given.
      a = ri.isZero() ? droit : droit - coins * coin() * (Decimal(2) * ri * e + carre(e));
    }
  }
  // Unsupported types and non-positive results give no area. For example, a hollow circle whose
  // wall is thicker than its diameter has a larger bore term than outer term.
  if (!a || a->sign() <= 0) return std::nullopt;
  return a->rounded();
}

QuantitesGeometriques quantitesDuProfil(const FichierStep& f, const InstanceStep& element, const Decimal& facteur,
                                        const std::unordered_set<std::uint64_t>& evides, CacheProfils& cache) {
  QuantitesGeometriques q;
  // An element in evides gets empty quantities here.
  if (evides.count(element.id)) return q;
  const auto forme = f.instance(refAttribut(element, 6).value_or(0));
  if (!forme || forme->type != "IFCPRODUCTDEFINITIONSHAPE") return q;
  std::optional<InstanceStep> corps;
  // Only the first representation identified "Body" among the shape's representations is used.
  for (const std::uint64_t r : refsAttribut(*forme, 2))
    if (auto rep = f.instance(r); rep && rep->type == "IFCSHAPEREPRESENTATION" && texteAttribut(*rep, 1) == "Body") {
      corps = std::move(rep);
      break;
    }
  if (!corps) return q;
  const std::vector<std::uint64_t> items = refsAttribut(*corps, 3);
  if (items.empty()) return q;
  const Repere monde = repereDuPlacement(f, refAttribut(element, 5), cache);
  Decimal volume(0), aire(0);
  bool vertical = true;
  struct Seul {
    std::pair<Decimal, Decimal> etendue;
    Decimal profondeur;
    bool rectangle;
    Vec axeX;  // world direction of the profile's x
    Vec axeY;  // world direction of the profile's y
    Vec extrusion;
  };
  std::optional<Seul> seul;
  for (const std::uint64_t id : items) {
    const auto s = f.instance(id);
    // Any item that is not an extruded area solid, or any failure further down, returns all-empty
    // quantities rather than partial ones, so the element falls back to its meshes.
    if (!s || s->type != "IFCEXTRUDEDAREASOLID") return {};
    const auto profil = f.instance(refAttribut(*s, 0).value_or(0));
    const auto profondeur = nombreAttribut(*s, 3);
    if (!profil || !profondeur || profondeur->sign() <= 0) return {};
    // Exact only for an extrusion square to the profile's plane.
    const auto d = f.instance(refAttribut(*s, 2).value_or(0));
    if (!d || d->type != "IFCDIRECTION" || d->attributs.empty() || d->attributs[0].liste.size() != 3) return {};
    const auto& composantes = d->attributs[0].liste;
    const auto dx = nombreDe(&composantes[0]), dy = nombreDe(&composantes[1]), dz = nombreDe(&composantes[2]);
    // The direction must be exactly (0, 0, non-zero) in the solid's frame. An oblique extrusion
    // would make area × depth wrong.
    if (!dx || !dy || !dz || !dx->isZero() || !dy->isZero() || dz->isZero()) return {};
    std::optional<Decimal> a;
    if (profil->type == "IFCARBITRARYCLOSEDPROFILEDEF") {
      a = airePolyligne(f, refAttribut(*profil, 2).value_or(0));
    } else {
      a = aireProfil(*profil);
    }
    if (!a) return {};
    volume += *a * *profondeur;
    aire += *a;
    const Repere local = monde.compose(repere(f, refAttribut(*s, 1)));
    // The extrusion axis in world coordinates; top and bottom areas are given only when every
    // item's axis is vertical to within 0.9999.
    const Vec z = local.applique({0, 0, 1});
    vertical = vertical && std::abs(z[2]) > 0.9999;
    if (items.size() == 1) {
      const Vec x2 = axeXDuProfil(f, *profil);
      const Vec x = local.applique(x2);
      // The profile's y is its x turned a quarter turn counter-clockwise in the profile plane.
      const Vec y = local.applique({-x2[1], x2[0], 0});
      if (const auto e = etendueProfil(*profil))
        seul = Seul{*e, *profondeur, profil->type == "IFCRECTANGLEPROFILEDEF", x, y, z};
    }
  }
  // facteur converts the file's length unit to metres. With millimetres, facteur = 0.001, so
  // 1,000,000 mm² × 10⁻⁶ = 1 m².
  const Decimal f2 = facteur * facteur, f3 = f2 * facteur;
  q.volume = (volume * f3).rounded();
  if (vertical) {
    q.surfaceDessus = q.surfaceDessous = (aire * f2).rounded();
  }
  if (seul) {
    const auto& [e, profondeur, rectangle, x, y, z] = *seul;
    Decimal longueur = profondeur;
    for (const Decimal& c : {e.first, e.second})
      if (c > longueur) longueur = c;
    q.longueur = (longueur * facteur).rounded();
    if (rectangle && vertical) {
      // For an upright rectangular slab or wall, this is one long face: the larger extent ×
      // height. A 0.2 × 5 m wall, 3 m high, gives 15 m².
      q.surfaceLaterale = ((e.first > e.second ? e.first : e.second) * profondeur * f2).rounded();
    } else if (rectangle && std::abs(z[2]) < 0.0001 && (std::abs(x[2]) > 0.9999 || std::abs(y[2]) > 0.9999)) {
      // A horizontal bar: the profile's upright side makes the lateral faces, the other the top and bottom.
      const bool xVertical = std::abs(x[2]) > 0.9999;
      // For a horizontal bar, whichever profile axis points up gives the height; this case
      // overrides the top and bottom, which were left unset because the axis is not vertical.
      const Decimal hauteur = xVertical ? e.first : e.second, largeur = xVertical ? e.second : e.first;
      q.surfaceLaterale = (hauteur * profondeur * f2).rounded();
      q.surfaceDessus = q.surfaceDessous = (largeur * profondeur * f2).rounded();
    }
  }
  return q;
}

}  // namespace ovrelia

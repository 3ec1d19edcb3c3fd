/*
 * Reads a HATCH's boundary paths from its groups and works out the hatched area. The group 91
 * count gives the number of paths. Each path starts at a 92 flags group and holds either polyline
 * vertices or a list of edges. Curseur walks the groups forward, and every count read from the
 * file is bounded by the groups left. Each path with at least 3 points contributes its absolute
 * area and a closed outline; outer paths add area and the others subtract it.
 */
#include "imports/dxf/hachures.hpp"

#include "core/messages.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace ovrelia::dxf {
namespace {

// Forward cursor over the entity's groups. Its errors report the file line of the group where
// reading stopped.
struct Curseur {
  const std::vector<Paire>& g;
  std::size_t i = 0;
  bool fini() const { return i >= g.size(); }
  const Paire& courant() const { return g[i]; }
  [[noreturn]] void compteInvalide() const {
    // The line is that of the current group, or of the last group when past the end, or 0 when
    // there are no groups.
    const std::size_t ligne = g.empty() ? 0 : g[std::min(i, g.size() - 1)].ligne;
    throw DonneeInvalide("dxf.compteInvalide", {{"type", "HATCH"}, {"ligne", std::to_string(ligne)}});
  }
  // Moves to the next group with this code; false at the end of the entity.
  bool jusqua(int code) {
    while (i < g.size() && g[i].code != code) ++i;
    return i < g.size();
  }
  // The current group must have exactly this code, otherwise the entity is malformed and reading
  // throws. On success the cursor moves past the group.
  double valeur(int code) {
    if (i >= g.size() || g[i].code != code) compteInvalide();
    return nombre(g[i++].valeur);
  }
};

// A count read from the file bounded by what is left of the entity: each item takes at least `parItem` groups.
std::size_t compteBorne(Curseur& c, long long n, std::size_t parItem) {
  // For example, with 1000 groups left and 2 groups per item, at most 500 items are allowed. A
  // negative or larger count throws before any loop or allocation uses it.
  if (n < 0 || static_cast<std::size_t>(n) > (c.g.size() - c.i) / parItem) c.compteInvalide();
  return static_cast<std::size_t>(n);
}

// A circular edge: centre 10/20, radius 40, angles 50/51 in degrees, and 73 as the
// counter-clockwise flag. When the flag is 0 the angles are negated. The end point is not emitted
// because the next edge starts there. For example, a 90° sweep gives 9 points from 0° to 80°.
void arcCirculaire(const std::vector<Paire>& e, std::vector<Sommet>& s) {
  double cx = 0, cy = 0, r = 0, debut = 0, fin = 0;
  int sens = 1;
  for (const Paire& p : e) {
    if (p.code == 10) cx = nombre(p.valeur);
    if (p.code == 20) cy = nombre(p.valeur);
    if (p.code == 40) r = nombre(p.valeur);
    if (p.code == 50) debut = nombre(p.valeur);
    if (p.code == 51) fin = nombre(p.valeur);
    if (p.code == 73) sens = static_cast<int>(entierDe(p.valeur));
  }
  if (sens == 0) {
    debut = -debut;
    fin = -fin;
  }
  double balayage = std::fmod(fin - debut, 360.0);
  // Equal angles give a full 360°. A NaN angle stays NaN after the addition and is rejected by the
  // finiteness test.
  if (!(balayage > 0)) balayage += 360;
  if (!std::isfinite(balayage)) return;
  const int n = static_cast<int>(std::max(2.0, std::ceil(balayage / 10)));
  for (int k = 0; k < n; ++k) {
    const double a = (debut + balayage * k / n) * kPi / 180;
    s.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
  }
}

// An elliptic edge: centre 10/20, major axis endpoint 11/21 relative to the centre, ratio 40, and
// angles 50/51 in degrees. It takes 36 points over the sweep, with the end point excluded.
void arcElliptique(const std::vector<Paire>& e, std::vector<Sommet>& s) {
  double cx = 0, cy = 0, mx = 0, my = 0, ratio = 1, debut = 0, fin = 360;
  for (const Paire& p : e) {
    if (p.code == 10) cx = nombre(p.valeur);
    if (p.code == 20) cy = nombre(p.valeur);
    if (p.code == 11) mx = nombre(p.valeur);
    if (p.code == 21) my = nombre(p.valeur);
    if (p.code == 40) ratio = nombre(p.valeur);
    if (p.code == 50) debut = nombre(p.valeur);
    if (p.code == 51) fin = nombre(p.valeur);
  }
  double balayage = std::fmod(fin - debut, 360.0);
  if (!(balayage > 0)) balayage += 360;
  if (!std::isfinite(balayage)) return;
  for (int k = 0; k < 36; ++k) {
    const double t = (debut + balayage * k / 36) * kPi / 180;
    const double c = std::cos(t), sn = std::sin(t);
    // Each point is the centre plus M·cos t plus ratio·(−my, mx)·sin t, where (−my, mx) is the
    // major axis turned a quarter turn.
    s.push_back({cx + mx * c - ratio * my * sn, cy + my * c + ratio * mx * sn, 0});
  }
}

}  // namespace

Hachure lireHachure(const std::vector<Paire>& groupes) {
  Hachure h;
  Curseur c{groupes};
  // Without a 91 group there are no paths, and the hatch has zero area.
  if (!c.jusqua(91)) return h;
  const std::size_t nbChemins = compteBorne(c, entierDe(c.courant().valeur), 1);
  ++c.i;
  struct Chemin {
    double surface;
    bool exterieur;
  };
  std::vector<Chemin> chemins;
  for (std::size_t k = 0; k < nbChemins; ++k) {
    // A path whose 92 group is missing ends the reading early. The paths gathered so far are kept.
    if (!c.jusqua(92)) break;
    const long long drapeaux = entierDe(c.courant().valeur);
    ++c.i;
    std::vector<Sommet> s;
    // Bit 2 marks a polyline path. Its header up to the first 10 holds 72 (whether bulges follow)
    // and 93 (the vertex count).
    if (drapeaux & 2) {
      bool bulges = false;
      long long nb = 0;
      while (!c.fini() && c.courant().code != 10) {
        if (c.courant().code == 72) bulges = entierDe(c.courant().valeur) != 0;
        if (c.courant().code == 93) nb = entierDe(c.courant().valeur);
        ++c.i;
      }
      // Each vertex needs at least a 10 and a 20 group, plus a 42 when the path has bulges.
      const std::size_t n = compteBorne(c, nb, bulges ? 3 : 2);
      for (std::size_t v = 0; v < n; ++v) {
        Sommet p;
        p.x = c.valeur(10);
        p.y = c.valeur(20);
        if (bulges && !c.fini() && c.courant().code == 42) p.bulge = nombre(c.g[c.i++].valeur);
        s.push_back(p);
      }
    } else {
      // An edge path gives its edge count in 93. Each edge starts at a 72 type group and runs
      // until the next 72, 92 or 97 group.
      if (!c.jusqua(93)) break;
      const std::size_t n = compteBorne(c, entierDe(c.courant().valeur), 1);
      ++c.i;
      for (std::size_t a = 0; a < n; ++a) {
        if (!c.jusqua(72)) c.compteInvalide();
        const long long type = entierDe(c.courant().valeur);
        ++c.i;
        std::vector<Paire> arete;
        while (!c.fini() && c.courant().code != 72 && c.courant().code != 92 && c.courant().code != 97)
          arete.push_back(c.g[c.i++]);
        // A line edge keeps only its start point from 10/20, since its end is the next edge's
        // start.
        if (type == 1) {
          Sommet p;
          for (const Paire& q : arete) {
            if (q.code == 10) p.x = nombre(q.valeur);
            if (q.code == 20) p.y = nombre(q.valeur);
          }
          s.push_back(p);
        } else if (type == 2) {
          arcCirculaire(arete, s);
        } else if (type == 3) {
          arcElliptique(arete, s);
        } else if (type == 4) {
          // A spline edge contributes each consecutive 10/20 pair as a point.
          for (std::size_t q = 0; q + 1 < arete.size(); ++q)
            if (arete[q].code == 10 && arete[q + 1].code == 20)
              s.push_back({nombre(arete[q].valeur), nombre(arete[q + 1].valeur), 0});
        }
      }
    }
    // Paths with fewer than 3 points add neither area nor outline.
    if (s.size() >= 3) {
      const double surface = std::abs(mesurerPolyligne(s, true).surface);
      // A path counts as outer when bit 1 or bit 16 of its flags is set.
      chemins.push_back({surface, (drapeaux & 1) != 0 || (drapeaux & 16) != 0});
      std::vector<Pt> trace;
      dessinerPolyligne(s, true, trace);
      h.contours.push_back(std::move(trace));
    }
    while (!c.fini() && c.courant().code != 92 && c.courant().code != 75) ++c.i;
  }
  if (chemins.empty()) return h;
  // When no path is marked outer, the largest one is treated as the outer path.
  if (std::none_of(chemins.begin(), chemins.end(), [](const Chemin& x) { return x.exterieur; }))
    std::max_element(chemins.begin(), chemins.end(), [](const Chemin& a, const Chemin& b) {
      return a.surface < b.surface;
    })->exterieur = true;
  double dehors = 0, dedans = 0;
  for (const Chemin& x : chemins) (x.exterieur ? dehors : dedans) += x.surface;
  // Islands larger than the outer paths would give a negative result, so it is clamped to zero.
  h.surface = std::max(0.0, dehors - dedans);
  return h;
}

}  // namespace ovrelia::dxf

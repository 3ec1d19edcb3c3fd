/*
 * Turns a read plan into measures for the estimator. cadrer sets the overall box and a framing box
 * that leaves out stray objects. uniteEnUsage picks the drawing unit, guessing it from that
 * framing box when $INSUNITS is not offered, so cadrer must run first. totaliser sums lengths,
 * surfaces, block counts and texts per layer for the objects centred in a zone. mesurer turns
 * those totals into rounded decimal text in metres or m² and tags each measure with a family,
 * found by matching lower-cased keywords in layer and block names.
 */
#include "imports/dxf/mesures.hpp"

#include "core/decimal.hpp"
#include "core/texte.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>

namespace ovrelia::dxf {
namespace {

// A family name, the substrings that place a layer or block name in it, and the measure natures
// for which it is suggested; escaliers has none, so it is named but never suggested.
struct Famille {
  const char* nom;
  std::vector<const char*> motifs;
  std::vector<const char*> natures;
};

// Order matters: familleDe returns the first family with a matching motif, so a layer "cloison
// mur" is cloisons, not murs.
const std::vector<Famille>& familles() {
  static const std::vector<Famille> t = {
      {"cloisons", {"cloison", "partition"}, {"longueur"}},
      {"murs", {"mur", "wall", "maconn", "maçonn", "agglo", "parpaing"}, {"longueur"}},
      {"portes", {"porte", "door"}, {"blocs"}},
      {"fenetres", {"fenetre", "fenêtre", "window", "baie", "chassis", "châssis", "окн"}, {"blocs"}},
      {"sanitaires", {"sanit", "wc", "lavabo", "plomb", "toilet"}, {"blocs"}},
      {"sols", {"carrel", "sol", "floor", "dallage", "revet", "revêt"}, {"contours", "hachures"}},
      {"pieces", {"piece", "pièce", "room", "local", "surface"}, {"contours", "hachures"}},
      {"escaliers", {"escal", "stair", "marche"}, {}},
      {"toiture", {"toit", "roof", "couvert", "toiture"}, {"contours", "hachures"}},
      {"poteaux", {"poteau", "column"}, {"blocs", "contours"}},
      {"poutres", {"poutre", "beam", "linteau"}, {"longueur"}},
  };
  return t;
}

// Lower case, Cyrillic capitals included (the window family reads Russian layer names).
std::string minuscules(std::string_view nom) {
  std::string s = lowerCase(nom);
  std::string r;
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c = nextCodePoint(s, i);
    // U+0410..U+042F are the Cyrillic capitals А..Я; their lower-case forms sit 0x20 higher.
    if (c >= 0x410 && c <= 0x42F) c += 0x20;
    appendUtf8(r, c);
  }
  return r;
}

bool contient(const std::string& nom, std::string_view motif) { return nom.find(motif) != std::string::npos; }

// Printing to six decimals gives Decimal a fixed text to start from; the factor is applied once
// for lengths and twice for areas, then the result is rounded to 3 places. Example: 12345.6 mm
// with factor 0.001 and power 1 gives 12.3456, then 12.346.
std::string decimalArrondi(double brut, const char* facteur, int puissance) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%.6f", brut);
  Decimal v = Decimal::parse(tampon);
  const Decimal f = Decimal::parse(facteur);
  for (int k = 0; k < puissance; ++k) v = v * f;
  return v.roundToPlaces(3).toString();
}

// Compares names case-insensitively, with byte order as the tie-break, so "Mur" and "mur" still
// get a fixed order.
bool avantLocale(const std::string& a, const std::string& b) {
  const std::string la = minuscules(a), lb = minuscules(b);
  return la != lb ? la < lb : a < b;
}

}  // namespace

// Boxes are read as [xmin, ymin, xmax, ymax]. With 20 objects or more, the frame spans the 0.1% to
// 99.9% quantiles of box centres plus a 3% margin on each side. Example: for 1000 objects, k is
// floor(0.001·999)=0 and floor(0.999·999)=998, so only the single largest centre on each axis is
// dropped. nth_element reorders xs and ys, which are local copies.
void cadrer(PlanDxf& plan) {
  if (plan.objets.empty()) {
    plan.boite = plan.cadre = {0, 0, 0, 0};
    return;
  }
  Boite b = plan.objets.front().boite;
  for (const ObjetPlan& o : plan.objets) {
    b[0] = std::min(b[0], o.boite[0]), b[1] = std::min(b[1], o.boite[1]);
    b[2] = std::max(b[2], o.boite[2]), b[3] = std::max(b[3], o.boite[3]);
  }
  plan.boite = b;
  if (plan.objets.size() < 20) {
    plan.cadre = b;
    return;
  }
  std::vector<double> xs, ys;
  xs.reserve(plan.objets.size());
  ys.reserve(plan.objets.size());
  for (const ObjetPlan& o : plan.objets) {
    xs.push_back((o.boite[0] + o.boite[2]) / 2);
    ys.push_back((o.boite[1] + o.boite[3]) / 2);
  }
  auto quantile = [](std::vector<double>& v, double q) {
    const auto k = static_cast<std::size_t>(std::floor(q * static_cast<double>(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
  };
  const double x0 = quantile(xs, 0.001), x1 = quantile(xs, 0.999);
  const double y0 = quantile(ys, 0.001), y1 = quantile(ys, 0.999);
  const double mx = (x1 - x0) * 0.03, my = (y1 - y0) * 0.03;
  plan.cadre = {x0 - mx, y0 - my, x1 + mx, y1 + my};
}

// For a code outside the list, the larger side of the frame decides: ≥2000 gives 4 (mm), ≥200
// gives 5 (cm), otherwise 6 (m). A frame 15000 wide is taken as millimetres.
int uniteEnUsage(const PlanDxf& plan) {
  for (int u : {1, 2, 4, 5, 6, 14})
    if (plan.unites == u) return u;
  const double cote = std::max(plan.cadre[2] - plan.cadre[0], plan.cadre[3] - plan.cadre[1]);
  return cote >= 2000 ? 4 : cote >= 200 ? 5 : 6;
}

const char* facteurUnite(int code) {
  switch (code) {
    case 1: return "0.0254";
    case 2: return "0.3048";
    case 4: return "0.001";
    case 5: return "0.01";
    case 6: return "1";
    case 14: return "0.1";
    default: return "1";
  }
}

// The zone is normalised, so its corners may come in any order. Bounds are inclusive. Results are
// indexed by layer, and only layers that received an object are returned. The views in vus point
// into plan.textes, so duplicates are detected by content. A layer keeps at most its first 50
// distinct texts.
std::vector<ResumeCalque> totaliser(const PlanDxf& plan, const std::optional<Boite>& zone) {
  std::optional<Boite> z = zone;
  if (z)
    *z = {std::min((*z)[0], (*z)[2]), std::min((*z)[1], (*z)[3]), std::max((*z)[0], (*z)[2]),
          std::max((*z)[1], (*z)[3])};
  std::vector<ResumeCalque> r(plan.calques.size());
  std::vector<std::set<std::string_view>> vus(plan.calques.size());
  std::vector<bool> present(plan.calques.size(), false);
  for (const ObjetPlan& o : plan.objets) {
    if (z) {
      const double cx = (o.boite[0] + o.boite[2]) / 2, cy = (o.boite[1] + o.boite[3]) / 2;
      if (cx < (*z)[0] || cx > (*z)[2] || cy < (*z)[1] || cy > (*z)[3]) continue;
    }
    ResumeCalque& c = r[o.calque];
    present[o.calque] = true;
    ++c.objets[plan.types[o.type]];
    switch (o.nature) {
      case Nature::Trace: c.longueurOuverte += o.longueur; break;
      case Nature::Contour:
        c.perimetreContours += o.longueur;
        c.surfaceContours += o.surface;
        ++c.nombreContours;
        break;
      case Nature::Hachure:
        c.surfaceHachures += o.surface;
        ++c.nombreHachures;
        break;
      // For a Bloc object, o.bloc must be a valid non-negative index into plan.blocs. o.fois adds
      // the insert's repeat count.
      case Nature::Bloc: c.blocs[plan.blocs[static_cast<std::size_t>(o.bloc)]] += o.fois; break;
      case Nature::Texte: {
        const std::string& t = plan.textes[static_cast<std::size_t>(o.texte)];
        if (c.textes.size() < 50 && vus[o.calque].insert(t).second) c.textes.push_back(t);
        break;
      }
    }
  }
  std::vector<ResumeCalque> sortie;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (present[i]) {
      r[i].nom = plan.calques[i];
      sortie.push_back(std::move(r[i]));
    }
  std::sort(sortie.begin(), sortie.end(),
            [](const ResumeCalque& a, const ResumeCalque& b) { return avantLocale(a.nom, b.nom); });
  return sortie;
}

// The windows family also takes names starting with Latin "ok" or Cyrillic "ок" followed by '-',
// '_' or a space, as in "ok-1". This check runs at the windows entry, so families earlier in the
// table still win.
std::string familleDe(std::string_view brut) {
  const std::string nom = minuscules(brut);
  for (const Famille& f : familles()) {
    for (const char* m : f.motifs)
      if (contient(nom, m)) return f.nom;
    if (std::string_view(f.nom) == "fenetres") {
      for (std::string_view debut : {"ok", "ок"})
        if (nom.compare(0, debut.size(), debut) == 0 && nom.size() > debut.size() &&
            std::string_view("-_ ").find(nom[debut.size()]) != std::string_view::npos)
          return f.nom;
    }
  }
  return {};
}

// A layer is dressing when any motif is a substring of its lower-cased name, or when the regex
// matches a layout-window name such as "fenêtre de présentation". The regex is built once.
bool calqueDHabillage(std::string_view brut) {
  static const std::vector<const char*> motifs = {
      "cote",   "cotation", "dim",       "axe",   "axis",  "text",      "txt",     "mark",  "repere",
      "repère", "annot",    "mobil",     "furn",  "tree",  "arbre",     "veget",   "véget", "vegét",
      "végét",  "plant",    "cartouche", "title", "cadre", "defpoints", "viewport"};
  const std::string nom = minuscules(brut);
  for (const char* m : motifs)
    if (contient(nom, m)) return true;
  static const std::regex presentation("fen(e|ê)tre ?de ?pr(e|é)s");
  return std::regex_search(nom, presentation);
}

// For each layer, at most three summed measures come first, then one measure per block name. Each
// is keyed "layer|nature", or "layer|nature|block" for blocks. A measure is suggested only when it
// has a family, its layer is not dressing, and its nature is listed for that family. Values that
// round to "0" are skipped, so 0.0004 m yields no length.
std::vector<MesurePlan> mesurer(const std::vector<ResumeCalque>& calques, int unite) {
  const char* facteur = facteurUnite(unite);
  std::vector<MesurePlan> sortie;
  for (const ResumeCalque& c : calques) {
    const bool habillage = calqueDHabillage(c.nom);
    const std::string familleCalque = familleDe(c.nom);
    auto ajouter = [&](const char* nature, std::string valeur, long long objets, std::string bloc,
                       std::string famille) {
      MesurePlan m;
      m.cle = c.nom + "|" + nature + (bloc.empty() ? "" : "|" + bloc);
      m.calque = c.nom;
      m.nature = nature;
      m.valeur = std::move(valeur);
      m.objets = objets;
      m.bloc = std::move(bloc);
      m.famille = std::move(famille);
      m.habillage = habillage;
      if (!m.famille.empty() && !habillage)
        for (const Famille& f : familles())
          if (m.famille == f.nom)
            m.suggeree = std::any_of(f.natures.begin(), f.natures.end(), [&](const char* n) { return m.nature == n; });
      sortie.push_back(std::move(m));
    };
    // premiere marks where this layer's measures begin, so the hatch/outline check below looks
    // only at them.
    const std::size_t premiere = sortie.size();
    if (std::string v = decimalArrondi(c.longueurOuverte, facteur, 1); v != "0") {
      long long n = 0;
      for (const char* t : {"LINE", "ARC", "ELLIPSE", "SPLINE"})
        if (const auto x = c.objets.find(t); x != c.objets.end()) n += x->second;
      // Only LINE, ARC, ELLIPSE and SPLINE counts are added, with a floor of 1 so a length built
      // from other types still reports one object.
      ajouter("longueur", std::move(v), n > 0 ? n : 1, "", familleCalque);
    }
    if (std::string v = decimalArrondi(c.surfaceContours, facteur, 2); v != "0")
      ajouter("contours", std::move(v), c.nombreContours, "", familleCalque);
    if (std::string v = decimalArrondi(c.surfaceHachures, facteur, 2); v != "0")
      ajouter("hachures", std::move(v), c.nombreHachures, "", familleCalque);
    std::map<std::string, long long> blocs;
    // Anonymous blocks (names starting with '*') merge into a single "*" entry. The stable sort by
    // count, descending, keeps the map's name order for ties.
    for (const auto& [nom, n] : c.blocs) blocs[!nom.empty() && nom[0] == '*' ? "*" : nom] += n;
    std::vector<std::pair<std::string, long long>> tries(blocs.begin(), blocs.end());
    std::stable_sort(tries.begin(), tries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [nom, n] : tries) {
      std::string famille;
      // The block's own name is tried before its layer's name, and only block-counting families
      // are accepted. Block "door_90" on layer "murs" gets portes; a block with no family on layer
      // "fenetres" gets fenetres.
      for (const std::string& candidate : {familleDe(nom), familleCalque})
        if (candidate == "portes" || candidate == "fenetres" || candidate == "sanitaires" || candidate == "poteaux") {
          famille = candidate;
          break;
        }
      ajouter("blocs", std::to_string(n), n, nom, std::move(famille));
    }
    // The same surface is not counted twice: a suggested hatch wins over the outlines of its layer.
    const bool hachureSuggeree = std::any_of(sortie.begin() + static_cast<std::ptrdiff_t>(premiere), sortie.end(),
                                             [](const MesurePlan& m) { return m.nature == "hachures" && m.suggeree; });
    if (hachureSuggeree)
      for (std::size_t k = premiere; k < sortie.size(); ++k)
        if (sortie[k].nature == "contours") sortie[k].suggeree = false;
  }
  return sortie;
}

}  // namespace ovrelia::dxf

/*
 * Reads DXF text into a PlanDxf. Lecteur walks the (code, value) pairs, tracks the current
 * section, and collects each record's groups until the next code 0, when finirEnregistrement
 * dispatches it. ENTITIES records become plan objects with a length, area, box and display traces.
 * BLOCKS records become block geometry, and BLOCK_RECORD entries in TABLES link anonymous blocks
 * to their source names. After the whole file is read, each model insert is expanded through the
 * block definitions within depth, cycle, copy and point limits.
 */
#include "imports/dxf/lecture.hpp"

#include "core/messages.hpp"
#include "core/texte.hpp"
#include "imports/dxf/decodage.hpp"
#include "imports/dxf/geometrie.hpp"
#include "imports/dxf/hachures.hpp"
#include "imports/dxf/paires.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace ovrelia::dxf {

// Out-of-range values fall back to "trace".
const char* nomNature(Nature n) {
  switch (n) {
    case Nature::Trace: return "trace";
    case Nature::Contour: return "contour";
    case Nature::Hachure: return "hachure";
    case Nature::Bloc: return "bloc";
    case Nature::Texte: return "texte";
  }
  return "trace";
}

namespace {

// The preview draws inserted blocks within this many points; past it inserts show as their point only.
constexpr std::size_t kPointsMaxInsertions = std::size_t{4} << 20;
// Deeper nesting, or a block reached again inside itself, stops the walk, and the block is listed
// in blocsImbriques.
constexpr int kProfondeurMaxBlocs = 32;
// Array copies kept per insert for drawing. The object's fois still counts every copy.
constexpr std::size_t kCopiesDessineesMax = 4096;
// Nested copies multiply: the walk through inserted blocks stops after this many placed copies.
constexpr std::size_t kCopiesPlaceesMax = std::size_t{1} << 20;

using Groupes = std::vector<Paire>;

// premier returns the first group with the code, or an empty view. num returns its number, or the
// default when the code is absent.
std::string_view premier(const Groupes& g, int code) {
  for (const Paire& p : g)
    if (p.code == code) return p.valeur;
  return {};
}
double num(const Groupes& g, int code, double defaut = 0) {
  for (const Paire& p : g)
    if (p.code == code) return nombre(p.valeur);
  return defaut;
}
long long ent(const Groupes& g, int code) { return entierDe(premier(g, code)); }
std::string_view rogne(std::string_view s) { return trimSpaces(s); }

// The extrusion z defaults to 1, so an entity without 210/220/230 gets the identity placement.
Affine scoDe(const Groupes& g, double z) { return depuisSco(num(g, 210), num(g, 220), num(g, 230, 1), z); }

// One insert as the preview needs it: the block and where each copy goes.
struct Insertion {
  // The raw block name as used by the definitions, not the resolved anonymous name.
  std::string bloc;
  // One full transform per copy, from block coordinates into the insert's parent coordinates.
  std::vector<Affine> copies;
};

// One entity's result in its own coordinates (the world's, or a block's).
struct Forme {
  Nature nature = Nature::Trace;
  double longueur = 0;
  double surface = 0;
  std::vector<std::vector<Pt>> traces;
  // When set, the box comes from this point and not from the traces.
  std::optional<Pt> point;  // inserts and texts
  std::string bloc;
  // The number of copies an insert places: columns times rows.
  long long fois = 0;
  std::string texte;
  std::optional<Insertion> insertion;
};

struct Bloc {
  // Geometry in block coordinates, with the nested inserts kept apart so they can be expanded
  // recursively.
  std::vector<std::vector<Pt>> traces;
  std::vector<Insertion> insertions;
};

// Applies m to every point in place.
void placer(std::vector<std::vector<Pt>>& traces, const Affine& m) {
  for (auto& t : traces)
    for (Pt& p : t) p = m(p);
}

std::vector<Pt> dessin(const std::vector<Sommet>& s, bool ferme) {
  std::vector<Pt> t;
  dessinerPolyligne(s, ferme, t);
  return t;
}

// Each copy is sco · move to 10/20 · rotate by 50° · shift by column·44 and row·45 · scale 41/42 ·
// move the base to the origin, with the rightmost step applied first. With base (0,0), point
// (10,0), no rotation, 2 columns and spacing 5, the copies land at x = 10 and x = 15.
Insertion insertionDe(const Groupes& g, std::string bloc, Pt base, long long colonnes, long long rangees) {
  const Affine sco = scoDe(g, num(g, 30));
  const double sx = num(g, 41, 1), sy = num(g, 42, 1);
  const Affine pose = sco * Affine::translation(num(g, 10), num(g, 20)) * Affine::rotation(num(g, 50) * kPi / 180);
  const Affine forme = Affine::echelle(sx, sy) * Affine::translation(-base.x, -base.y);
  const double ec = num(g, 44), er = num(g, 45);
  Insertion ins{std::move(bloc), {}};
  for (long long r = 0; r < rangees; ++r)
    for (long long c = 0; c < colonnes; ++c) {
      // Copies past kCopiesDessineesMax are not drawn.
      if (ins.copies.size() >= kCopiesDessineesMax) return ins;
      ins.copies.push_back(pose * Affine::translation(static_cast<double>(c) * ec, static_cast<double>(r) * er) *
                           forme);
    }
  return ins;
}

// Holds the whole parsing state across the pair stream. One instance reads one file.
class Lecteur {
 public:
  PlanDxf lire(std::string_view texte);

 private:
  void finirEnregistrement();
  void entite(const std::string& type, const Groupes& g, bool dansBloc);
  void fermerPolyligne(bool dansBloc);
  void garder(std::string_view type, std::string_view calque, Forme f, bool dansBloc);
  void dessinerInsertion(const Insertion& ins, const Affine& m, int profondeur, std::vector<std::string>& pile,
                         std::vector<std::vector<Pt>>& sortie);
  std::uint32_t indexDe(std::vector<std::string>& liste, std::unordered_map<std::string, std::uint32_t>& index,
                        const std::string& nom);
  std::string nomBloc(std::string_view brut) const;
  void ajouterTraces(ObjetPlan& o, const std::vector<std::vector<Pt>>& traces);

  PlanDxf plan_;
  std::string section_;
  // The type of the record being collected. It is empty outside a record of interest, so those
  // groups are dropped.
  std::string typeEnregistrement_;
  Groupes groupes_;
  std::size_t ligneEnregistrement_ = 0;
  // Set on (0, SECTION), because the next pair carries the section name.
  bool attendNomSection_ = false;
  // A file with no SECTION at all is refused at the end of reading.
  bool vuSection_ = false;
  // Header variable being read.
  std::string variable_;
  // Block records of the tables: handle -> name, anonymous name -> handle of its source.
  std::unordered_map<std::string, std::string> nomParPoignee_;
  // Pairs of anonymous block name and source handle. They are resolved at the end of TABLES
  // because the source record may come later.
  std::vector<std::pair<std::string, std::string>> anonymesSources_;
  std::unordered_map<std::string, std::string> anonymes_;
  // Block definitions.
  std::unordered_map<std::string, Bloc> blocs_;
  // Base point of each block, subtracted when the block is inserted.
  std::unordered_map<std::string, Pt> bases_;
  // The block whose entities are being read. It is empty between ENDBLK and the next BLOCK, and
  // records there are ignored.
  std::string blocCourant_;
  Pt baseCourante_;
  // The open old-style polyline (POLYLINE ... VERTEX ... SEQEND).
  struct Polyligne {
    Groupes entete;
    std::vector<Sommet> sommets;
    bool ferme = false;
    // Set for POLYLINE flags 16 or 64, so the polyline is read but never kept.
    bool ignoree = false;
    bool papier = false;
    bool dansBloc = false;
  };
  std::optional<Polyligne> polyligne_;
  // Insert data of model objects. It runs parallel to objetsInseres_, which holds each object's
  // index in plan_.objets.
  std::vector<std::unique_ptr<Insertion>> insertionsModele_;
  std::vector<std::size_t> objetsInseres_;
  std::unordered_map<std::string, std::uint32_t> calques_, types_, blocsIndex_, textes_;
  // The first kept object's lower-left corner becomes the origin. All stored points are offsets
  // from it.
  bool origineFixee_ = false;
  // Limits shared by all inserts: once reached, later inserts draw nothing more.
  std::size_t pointsInseres_ = 0;
  std::size_t copiesPlacees_ = 0;
  std::unordered_set<std::string> imbriques_;
};

std::uint32_t Lecteur::indexDe(std::vector<std::string>& liste, std::unordered_map<std::string, std::uint32_t>& index,
                               const std::string& nom) {
  // A duplicate name keeps its first index, and a new name gets the list size. For example, layers
  // "0", "A", "0" give 0, 1, 0.
  const auto [it, nouveau] = index.emplace(nom, static_cast<std::uint32_t>(liste.size()));
  if (nouveau) liste.push_back(nom);
  return it->second;
}

std::string Lecteur::nomBloc(std::string_view brut) const {
  std::string nom(rogne(brut));
  // An anonymous name with a known source is reported under the source block's name.
  if (const auto a = anonymes_.find(nom); a != anonymes_.end()) return a->second;
  return nom;
}

void Lecteur::ajouterTraces(ObjetPlan& o, const std::vector<std::vector<Pt>>& traces) {
  // Traces are appended at the end of the shared list, and the object records its range. Start
  // indexes count points, so the count of floats is halved. Empty traces are skipped.
  o.debutTraces = static_cast<std::uint32_t>(plan_.traces.size());
  for (const auto& t : traces) {
    if (t.empty()) continue;
    Trace tr{static_cast<std::uint32_t>(plan_.points.size() / 2), static_cast<std::uint32_t>(t.size())};
    for (const Pt& p : t) {
      // Storing float offsets from the origin keeps precision for drawings far from world zero.
      plan_.points.push_back(static_cast<float>(p.x - plan_.origine[0]));
      plan_.points.push_back(static_cast<float>(p.y - plan_.origine[1]));
    }
    plan_.traces.push_back(tr);
  }
  o.nbTraces = static_cast<std::uint32_t>(plan_.traces.size()) - o.debutTraces;
}

// Inside a block only the traces and any nested insert are kept; length and area matter only for
// model objects. In model space the object gets a box, a layer, a type and a block or text index.
void Lecteur::garder(std::string_view type, std::string_view calqueBrut, Forme f, bool dansBloc) {
  if (dansBloc) {
    Bloc& b = blocs_[blocCourant_];
    if (f.insertion) b.insertions.push_back(std::move(*f.insertion));
    for (auto& t : f.traces) b.traces.push_back(std::move(t));
    return;
  }
  ObjetPlan o;
  o.nature = f.nature;
  o.longueur = f.longueur;
  o.surface = f.surface;
  o.fois = f.fois;
  const double inf = std::numeric_limits<double>::infinity();
  // The box starts inverted, so the first point sets it. With no points it stays infinite and the
  // object is dropped.
  Boite b{inf, inf, -inf, -inf};
  auto etendre = [&](Pt p) {
    b[0] = std::min(b[0], p.x), b[1] = std::min(b[1], p.y);
    b[2] = std::max(b[2], p.x), b[3] = std::max(b[3], p.y);
  };
  if (f.point) etendre(*f.point);
  else
    for (const auto& t : f.traces)
      for (const Pt& p : t) etendre(p);
  for (double v : b)
    if (!std::isfinite(v) || std::abs(v) > 1e15) return;  // no point, or absurd coordinates
  if (!std::isfinite(o.longueur) || !std::isfinite(o.surface)) return;
  o.boite = b;
  if (!origineFixee_) {
    plan_.origine = {b[0], b[1]};
    origineFixee_ = true;
  }
  std::string calque(rogne(calqueBrut));
  // An empty layer name is stored as "0".
  if (calque.empty()) calque.push_back('0');
  o.calque = indexDe(plan_.calques, calques_, calque);
  o.type = indexDe(plan_.types, types_, std::string(type));
  if (o.nature == Nature::Bloc) o.bloc = static_cast<std::int32_t>(indexDe(plan_.blocs, blocsIndex_, f.bloc));
  if (o.nature == Nature::Texte) o.texte = static_cast<std::int32_t>(indexDe(plan_.textes, textes_, f.texte));
  ajouterTraces(o, f.traces);
  if (f.insertion) {
    // The index is taken before push_back, so it equals the new object's position.
    objetsInseres_.push_back(plan_.objets.size());
    insertionsModele_.push_back(std::make_unique<Insertion>(std::move(*f.insertion)));
  }
  plan_.objets.push_back(o);
}

// An open POLYLINE ends at the first record that is not a VERTEX, at ENDBLK, at ENDSEC of
// ENTITIES, or at the end of input. It is kept only when closed in the same context it was opened
// in. Its vertices are in its OCS, placed with the header's extrusion and 30 elevation.
void Lecteur::fermerPolyligne(bool dansBloc) {
  if (!polyligne_) return;
  Polyligne p = std::move(*polyligne_);
  polyligne_.reset();
  // Paper-space polylines were already counted when opened, so here they are just dropped.
  if (p.ignoree || p.papier || p.dansBloc != dansBloc) return;
  const Affine sco = scoDe(p.entete, num(p.entete, 30));
  const LongueurSurface m = mesurerPolyligne(p.sommets, p.ferme);
  Forme f;
  f.nature = p.ferme ? Nature::Contour : Nature::Trace;
  f.longueur = m.longueur;
  f.surface = p.ferme ? std::abs(m.surface) : 0;
  f.traces.push_back(dessin(p.sommets, p.ferme));
  placer(f.traces, sco);
  garder("POLYLINE", premier(p.entete, 8), std::move(f), dansBloc);
}

void Lecteur::entite(const std::string& type, const Groupes& g, bool dansBloc) {
  if (type == "VERTEX") {
    // A VERTEX with no open polyline is ignored.
    if (polyligne_) polyligne_->sommets.push_back({num(g, 10), num(g, 20), num(g, 42)});
    return;
  }
  fermerPolyligne(dansBloc);
  if (type == "SEQEND") return;
  // Entities with group 67 = 1 outside blocks are only counted, never measured or drawn.
  const bool papier = !dansBloc && ent(g, 67) == 1;
  if (type == "POLYLINE") {
    const long long drapeaux = ent(g, 70);
    // Bit 1 of the flags marks a closed polyline.
    polyligne_ = Polyligne{g, {}, (drapeaux & 1) != 0, (drapeaux & (16 | 64)) != 0, papier, dansBloc};
    if (papier) ++plan_.objetsEspacePapier;
    return;
  }
  if (papier) {
    ++plan_.objetsEspacePapier;
    return;
  }
  Forme f;
  if (type == "LINE") {
    // The length runs from 10/20 to 11/21 with no OCS placement.
    const Pt a{num(g, 10), num(g, 20)}, b{num(g, 11), num(g, 21)};
    f.longueur = std::hypot(b.x - a.x, b.y - a.y);
    f.traces.push_back({a, b});
  } else if (type == "LWPOLYLINE") {
    std::vector<Sommet> s;
    // Each 10 group starts a vertex, and 20 and 42 apply to the latest one. The elevation comes
    // from group 38.
    for (const Paire& p : g) {
      if (p.code == 10) s.push_back({nombre(p.valeur), 0, 0});
      if (p.code == 20 && !s.empty()) s.back().y = nombre(p.valeur);
      if (p.code == 42 && !s.empty()) s.back().bulge = nombre(p.valeur);
    }
    const bool ferme = (ent(g, 70) & 1) != 0;
    const LongueurSurface m = mesurerPolyligne(s, ferme);
    f.nature = ferme ? Nature::Contour : Nature::Trace;
    f.longueur = m.longueur;
    f.surface = ferme ? std::abs(m.surface) : 0;
    f.traces.push_back(dessin(s, ferme));
    placer(f.traces, scoDe(g, num(g, 38)));
  } else if (type == "CIRCLE") {
    // The absolute radius is used, and the circle is drawn with 37 points.
    const double r = std::abs(num(g, 40));
    f.nature = Nature::Contour;
    f.longueur = 2 * kPi * r;
    f.surface = kPi * r * r;
    f.traces.emplace_back();
    dessinerArc({num(g, 10), num(g, 20)}, r, 0, 2 * kPi, f.traces.back());
    placer(f.traces, scoDe(g, num(g, 30)));
  } else if (type == "ARC") {
    const double r = num(g, 40);
    // The angles are in degrees, and the sweep falls in (0, 360]. Equal start and end angles give
    // a full circle.
    double balayage = std::fmod(num(g, 51) - num(g, 50), 360.0);
    if (!(balayage > 0)) balayage += 360;
    f.longueur = r * balayage * kPi / 180;
    f.traces.emplace_back();
    dessinerArc({num(g, 10), num(g, 20)}, r, num(g, 50) * kPi / 180, balayage * kPi / 180, f.traces.back());
    placer(f.traces, scoDe(g, num(g, 30)));
  } else if (type == "ELLIPSE") {
    const Pt c{num(g, 10), num(g, 20)};
    // The parameters 41/42 are in radians, and the end defaults to about 2π. The sweep is drawn
    // with 37 points and no OCS placement.
    const double mx = num(g, 11), my = num(g, 21), ratio = num(g, 40, 1);
    const double a = std::hypot(mx, my), b = a * ratio;
    const double debut = num(g, 41), fin = num(g, 42, 6.283185307);
    double balayage = std::fmod(fin - debut, 2 * kPi);
    if (!(balayage > 0)) balayage += 2 * kPi;
    f.longueur = longueurEllipse(a, b, balayage);
    f.traces.emplace_back();
    for (int k = 0; k <= 36; ++k) {
      const double t = debut + balayage * k / 36;
      f.traces.back().push_back(
          {c.x + mx * std::cos(t) - ratio * my * std::sin(t), c.y + my * std::cos(t) + ratio * mx * std::sin(t)});
    }
  } else if (type == "SPLINE") {
    // Fit points 11/21 are used when present, otherwise control points 10/20. Length and drawing
    // are those of the polyline through these points.
    const bool ajustes = std::any_of(g.begin(), g.end(), [](const Paire& p) { return p.code == 11; });
    const int cx = ajustes ? 11 : 10, cy = ajustes ? 21 : 20;
    std::vector<Sommet> s;
    for (const Paire& p : g) {
      if (p.code == cx) s.push_back({nombre(p.valeur), 0, 0});
      if (p.code == cy && !s.empty()) s.back().y = nombre(p.valeur);
    }
    const bool ferme = (ent(g, 70) & 1) != 0;
    f.longueur = mesurerPolyligne(s, ferme).longueur;
    f.traces.push_back(dessin(s, ferme));
  } else if (type == "HATCH") {
    Hachure h = lireHachure(g);
    f.nature = Nature::Hachure;
    f.surface = h.surface;
    f.traces = std::move(h.contours);
    placer(f.traces, scoDe(g, num(g, 30)));
  } else if (type == "INSERT") {
    f.nature = Nature::Bloc;
    // Columns (70) and rows (71) are each at least 1. The box is the insertion point placed
    // through the OCS.
    const long long colonnes = std::max(1LL, ent(g, 70)), rangees = std::max(1LL, ent(g, 71));
    f.fois = colonnes * rangees;
    f.bloc = nomBloc(premier(g, 2));
    f.point = scoDe(g, num(g, 30))(Pt{num(g, 10), num(g, 20)});
    // The raw name finds the base and, later, the definition. f.bloc carries the resolved name for
    // display.
    const std::string brut(rogne(premier(g, 2)));
    const auto base = bases_.find(brut);
    f.insertion = insertionDe(g, brut, base == bases_.end() ? Pt{} : base->second, colonnes, rangees);
  } else if (type == "TEXT" || type == "MTEXT") {
    std::string brut;
    // Groups 3 and 1 are concatenated in file order. Text that is empty after cleaning is skipped,
    // and an MTEXT point gets no OCS placement.
    for (const Paire& p : g)
      if (p.code == 3 || p.code == 1) brut.append(p.valeur);
    f.nature = Nature::Texte;
    f.texte = nettoyerTexte(brut);
    if (f.texte.empty()) return;
    const Pt p{num(g, 10), num(g, 20)};
    f.point = type == "TEXT" ? scoDe(g, num(g, 30))(p) : p;
  } else {
    // Other entity types are ignored.
    return;
  }
  garder(type, premier(g, 8), std::move(f), dansBloc);
}

void Lecteur::finirEnregistrement() {
  if (typeEnregistrement_.empty()) return;
  // The type is moved out and cleared before dispatching, so the same record is never handled
  // twice.
  const std::string type = std::move(typeEnregistrement_);
  typeEnregistrement_.clear();
  if (section_ == "ENTITIES") {
    entite(type, groupes_, false);
  } else if (section_ == "BLOCKS") {
    if (type == "BLOCK") {
      blocCourant_ = std::string(rogne(premier(groupes_, 2)));
      bases_[blocCourant_] = {num(groupes_, 10), num(groupes_, 20)};
      // The entry is created even for an empty block, so inserts of it resolve to a definition.
      blocs_[blocCourant_];
    } else if (type == "ENDBLK") {
      // A polyline still open inside the block is closed before the block ends.
      fermerPolyligne(true);
      blocCourant_.clear();
    } else if (!blocCourant_.empty()) {
      entite(type, groupes_, true);
    }
  } else if (section_ == "TABLES" && type == "BLOCK_RECORD") {
    const std::string nom(rogne(premier(groupes_, 2)));
    std::string poignee(rogne(premier(groupes_, 5)));
    // Handles are upper-cased so that they match the 1005 references, which are upper-cased the
    // same way.
    std::transform(poignee.begin(), poignee.end(), poignee.begin(), ::toupper);
    nomParPoignee_[poignee] = nom;
    // In the AcDbBlockRepBTag extended data, the first 1005 handle names the source record. Only
    // names starting with '*' are recorded.
    for (std::size_t i = 0; i + 1 < groupes_.size(); ++i)
      if (groupes_[i].code == 1001 && rogne(groupes_[i].valeur) == "AcDbBlockRepBTag")
        for (std::size_t j = i + 1; j < groupes_.size() && groupes_[j].code != 1001; ++j)
          if (groupes_[j].code == 1005) {
            std::string source(rogne(groupes_[j].valeur));
            std::transform(source.begin(), source.end(), source.begin(), ::toupper);
            if (!nom.empty() && nom[0] == '*') anonymesSources_.emplace_back(nom, source);
            break;
          }
  }
  groupes_.clear();
}

void Lecteur::dessinerInsertion(const Insertion& ins, const Affine& m, int profondeur, std::vector<std::string>& pile,
                                std::vector<std::vector<Pt>>& sortie) {
  const auto b = blocs_.find(ins.bloc);
  if (b == blocs_.end()) return;
  // A block already on the stack, or a depth over 32, is recorded and not drawn again.
  if (profondeur > kProfondeurMaxBlocs || std::find(pile.begin(), pile.end(), ins.bloc) != pile.end()) {
    imbriques_.insert(ins.bloc);
    return;
  }
  pile.push_back(ins.bloc);
  for (const Affine& copie : ins.copies) {
    // The counters are global. Once a limit is hit, no more copies are drawn for any insert.
    if (++copiesPlacees_ > kCopiesPlaceesMax || pointsInseres_ >= kPointsMaxInsertions) break;
    const Affine mc = m * copie;
    for (const auto& t : b->second.traces) {
      // A trace that would overflow the point limit is dropped along with the rest of this copy's
      // traces.
      if (pointsInseres_ + t.size() > kPointsMaxInsertions) break;
      pointsInseres_ += t.size();
      sortie.emplace_back();
      sortie.back().reserve(t.size());
      for (const Pt& p : t) sortie.back().push_back(mc(p));
    }
    // Nested inserts are drawn through the composed transform mc.
    for (const Insertion& fille : b->second.insertions) dessinerInsertion(fille, mc, profondeur + 1, pile, sortie);
  }
  pile.pop_back();
}

PlanDxf Lecteur::lire(std::string_view texte) {
  LecteurPaires paires(texte);
  Paire p;
  while (paires.suivante(p)) {
    // The pair after (0, SECTION) gives the section name.
    if (attendNomSection_) {
      attendNomSection_ = false;
      section_ = std::string(rogne(p.valeur));
      continue;
    }
    // A code 0 pair ends the record being collected.
    if (p.code == 0) {
      finirEnregistrement();
      const std::string_view v = rogne(p.valeur);
      if (v == "SECTION") {
        vuSection_ = true;
        attendNomSection_ = true;
        section_.clear();
        continue;
      }
      if (v == "ENDSEC") {
        if (section_ == "ENTITIES") fermerPolyligne(false);
        // An anonymous block resolves only to a source with a non-empty name that is not itself
        // anonymous.
        if (section_ == "TABLES")
          for (const auto& [anonyme, source] : anonymesSources_)
            if (const auto n = nomParPoignee_.find(source);
                n != nomParPoignee_.end() && !n->second.empty() && n->second[0] != '*')
              anonymes_[anonyme] = n->second;
        section_.clear();
        continue;
      }
      // Records in other sections are not collected.
      if (section_ == "ENTITIES" || section_ == "TABLES" || section_ == "BLOCKS") {
        typeEnregistrement_ = std::string(v);
        ligneEnregistrement_ = p.ligne;
      }
      continue;
    }
    // Group 9 names a header variable and the next pair holds its value. Only $ACADVER and
    // $INSUNITS are kept.
    if (section_ == "HEADER") {
      if (p.code == 9) {
        variable_ = std::string(rogne(p.valeur));
      } else if (!variable_.empty()) {
        if (variable_ == "$ACADVER") plan_.version = std::string(rogne(p.valeur));
        if (variable_ == "$INSUNITS") plan_.unites = static_cast<int>(entierDe(p.valeur));
        variable_.clear();
      }
    } else if (!typeEnregistrement_.empty()) {
      groupes_.push_back(p);
    }
  }
  // The last record and any open polyline are finished even when the input ends without EOF.
  finirEnregistrement();
  fermerPolyligne(false);
  if (!vuSection_) throw DonneeInvalide("dxf.sansSection", {});
  // Inserted blocks drawn once every definition is known (a block may be defined after its use).
  std::vector<std::string> pile;
  for (std::size_t k = 0; k < objetsInseres_.size(); ++k) {
    std::vector<std::vector<Pt>> traces;
    // The stack comes back empty each time, because dessinerInsertion pops every block it pushes.
    dessinerInsertion(*insertionsModele_[k], Affine{}, 0, pile, traces);
    if (traces.empty()) continue;
    ObjetPlan& o = plan_.objets[objetsInseres_[k]];
    // The insert's own drawing goes at the end of the list; the object points at it.
    ajouterTraces(o, traces);
  }
  plan_.blocsImbriques.assign(imbriques_.begin(), imbriques_.end());
  // Sorted, since the set's order is unspecified.
  std::sort(plan_.blocsImbriques.begin(), plan_.blocsImbriques.end());
  return std::move(plan_);
}

}  // namespace

// Strips MTEXT formatting. \P becomes a space, and codes with an argument drop it up to ';', or
// the rest of the text when ';' is missing. Toggles and braces are dropped. \S stacks become
// "1/2", and %%p, %%c and %%d become ±, Ø and °. Whitespace is then reduced.
std::string nettoyerTexte(std::string_view brut) {
  std::string s;
  s.reserve(brut.size());
  for (std::size_t i = 0; i < brut.size(); ++i) {
    const char c = brut[i];
    if (c == '\\' && i + 1 < brut.size()) {
      const char d = brut[i + 1];
      if (d == 'P') {
        s.push_back(' ');
        ++i;
        continue;
      }
      if (std::string_view("ACcFfHhQqTtWw").find(d) != std::string_view::npos) {
        const std::size_t fin = brut.find(';', i);
        // i lands on the ';' and the loop's increment moves past it.
        i = fin == std::string_view::npos ? brut.size() : fin;
        continue;
      }
      if (std::string_view("LlOoKk").find(d) != std::string_view::npos) {
        ++i;
        continue;
      }
      if (d == 'S') {
        const std::size_t fin = brut.find(';', i);
        if (fin != std::string_view::npos) {
          // The stack text lies between "\S" and ';'. Its first ^, # or / separator becomes '/',
          // so "\S1^2;" gives "1/2".
          std::string_view pile = brut.substr(i + 2, fin - i - 2);
          const std::size_t chapeau = pile.find_first_of("^#/");
          if (chapeau != std::string_view::npos) {
            s.append(pile.substr(0, chapeau));
            s.push_back('/');
            s.append(pile.substr(chapeau + 1));
          } else {
            s.append(pile);
          }
          i = fin;
          continue;
        }
      }
    }
    if (c == '%' && i + 2 < brut.size() && brut[i + 1] == '%') {
      // The letter after %% is matched case-insensitively, and %%u and %%o are removed.
      const char d = static_cast<char>(::toupper(static_cast<unsigned char>(brut[i + 2])));
      const char* remplace = d == 'P' ? "±" : d == 'C' ? "Ø" : d == 'D' ? "°" : (d == 'U' || d == 'O') ? "" : nullptr;
      if (remplace) {
        s.append(remplace);
        i += 2;
        continue;
      }
    }
    if (c == '{' || c == '}') continue;
    s.push_back(c);
  }
  return blancsReduits(s);
}

// A fresh Lecteur is used per call, since its state belongs to one file.
PlanDxf lirePlanTexte(std::string_view texte) {
  Lecteur l;
  return l.lire(texte);
}

PlanDxf lirePlan(std::string octets) {
  // decoder may throw for oversized or binary files before any parsing starts.
  const std::string texte = decoder(std::move(octets));
  return lirePlanTexte(texte);
}

}  // namespace ovrelia::dxf

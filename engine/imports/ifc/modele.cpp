/*
 * Builds the quantity-takeoff view of an IFC model from a parsed STEP file. Project units,
 * containment, types, materials, exported quantity sets and storeys are first indexed from their
 * relationship instances; then each measurable element is assembled from those indexes in
 * instance-number order. Lengths are converted to metres with the project's length unit, exported
 * quantities with their own or the project's unit. Geometric figures computed elsewhere and sent
 * as JSON can be added afterwards, profile values taking precedence over mesh ones.
 */
#include "imports/ifc/modele.hpp"

#include "imports/ifc/lecture_step.hpp"
#include "imports/ifc/profils.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace ovrelia {

namespace {

// Base class names only: suffixed variants are gathered separately and folded back by classeDe.
constexpr std::array kClassesMesurables = {"IFCWALL",
                                           "IFCSLAB",
                                           "IFCROOF",
                                           "IFCBEAM",
                                           "IFCCOLUMN",
                                           "IFCFOOTING",
                                           "IFCPILE",
                                           "IFCMEMBER",
                                           "IFCPLATE",
                                           "IFCDOOR",
                                           "IFCWINDOW",
                                           "IFCSTAIR",
                                           "IFCSTAIRFLIGHT",
                                           "IFCRAMP",
                                           "IFCRAMPFLIGHT",
                                           "IFCRAILING",
                                           "IFCCOVERING",
                                           "IFCCURTAINWALL",
                                           "IFCCHIMNEY",
                                           "IFCSPACE",
                                           "IFCBUILDINGELEMENTPROXY",
                                           "IFCFURNISHINGELEMENT",
                                           "IFCFURNITURE"};

// The class of an instance type without the suffixes of its variants.
std::string classeDe(std::string_view type) {
  // IFCWALLSTANDARDCASE becomes IFCWALL; the size check leaves a bare suffix unchanged.
  std::string c(type);
  for (const std::string_view suffixe : {"STANDARDCASE", "ELEMENTEDCASE"})
    if (c.size() > suffixe.size() && c.ends_with(suffixe)) c.resize(c.size() - suffixe.size());
  return c;
}

bool mesurable(const std::string& classe) {
  return std::find(kClassesMesurables.begin(), kClassesMesurables.end(), classe) != kClassesMesurables.end();
}

// An exact power of ten by repeated multiplication or division, so -3 gives 0.001 without binary
// rounding.
Decimal puissanceDix(int n) {
  Decimal r(1);
  const Decimal dix(10);
  for (int i = 0; i < (n < 0 ? -n : n); ++i) r = n < 0 ? r / dix : r * dix;
  return r;
}

std::optional<int> exposantPrefixe(const std::string& p) {
  static const std::unordered_map<std::string, int> prefixes = {
      {"EXA", 18}, {"PETA", 15}, {"TERA", 12},  {"GIGA", 9},   {"MEGA", 6},   {"KILO", 3}, {"HECTO", 2},
      {"DECA", 1}, {"DECI", -1}, {"CENTI", -2}, {"MILLI", -3}, {"MICRO", -6}, {"NANO", -9}};
  const auto it = prefixes.find(p);
  // An unknown prefix makes the whole unit unknown rather than silently unscaled.
  if (it == prefixes.end()) return std::nullopt;
  return it->second;
}

// Read-only helpers over a FichierStep held by reference, so a Lecture must not outlive that file.
class Lecture {
 public:
  explicit Lecture(const FichierStep& f) : f_(f) {}

  std::optional<InstanceStep> inst(std::optional<std::uint64_t> id) const {
    if (!id) return std::nullopt;
    return f_.instance(*id);
  }

  // Factor to metres, square metres, cubic metres or kilograms of one unit.
  std::optional<Decimal> facteurUnite(std::uint64_t id, int profondeur = 0) const {
    const auto u = f_.instance(id);
    // The depth limit stops long conversion chains, including ones that loop back.
    if (!u || profondeur > 4) return std::nullopt;
    const std::string genre = enumAttribut(*u, 1).value_or("");
    if (u->type == "IFCSIUNIT") {
      Decimal facteur(1);
      if (const auto p = enumAttribut(*u, 2)) {
        const auto e = exposantPrefixe(*p);
        if (!e) return std::nullopt;
        // The prefix scales each dimension: MILLI on an area unit gives 10^-6, CENTI on a volume
        // unit also 10^-6.
        const int puissance = genre == "AREAUNIT" ? 2 : genre == "VOLUMEUNIT" ? 3 : 1;
        facteur = puissanceDix(*e * puissance);
      }
      // Mass comes out in kilograms: GRAM alone gives 0.001, KILO GRAM 1000 × 0.001 = 1.
      if (enumAttribut(*u, 3).value_or("") == "GRAM") facteur = facteur * puissanceDix(-3);
      return facteur;
    }
    if (u->type == "IFCCONVERSIONBASEDUNIT") {
      const auto mesure = inst(refAttribut(*u, 3));
      if (!mesure || mesure->type != "IFCMEASUREWITHUNIT") return std::nullopt;
      const auto valeur = nombreAttribut(*mesure, 0);
      const auto sous = refAttribut(*mesure, 1);
      if (!valeur || !sous) return std::nullopt;
      const auto facteur = facteurUnite(*sous, profondeur + 1);
      if (!facteur) return std::nullopt;
      // A conversion multiplies its stated value by its base unit's factor: an inch given as 25.4
      // MILLI METRE gives 25.4 × 0.001 = 0.0254.
      return (*valeur * *facteur).rounded();
    }
    return std::nullopt;
  }

  // Follows usage, set, layer, profile and constituent links down to the first IFCMATERIAL and
  // returns its name; from a list or set only the first member is followed, and a depth over 5 or
  // an unknown type gives none.
  std::optional<std::string> nomMateriau(std::uint64_t id, int profondeur = 0) const {
    const auto m = f_.instance(id);
    if (!m || profondeur > 5) return std::nullopt;
    const std::string_view t = m->type;
    std::optional<std::uint64_t> suivant;
    if (t == "IFCMATERIAL") return texteAttribut(*m, 0);
    if (t == "IFCMATERIALLIST" || t == "IFCMATERIALLAYERSET") {
      const auto r = refsAttribut(*m, 0);
      if (!r.empty()) suivant = r.front();
    } else if (t == "IFCMATERIALLAYERSETUSAGE" || t == "IFCMATERIALPROFILESETUSAGE" || t == "IFCMATERIALLAYER") {
      suivant = refAttribut(*m, 0);
    } else if (t == "IFCMATERIALPROFILESET" || t == "IFCMATERIALCONSTITUENTSET") {
      const auto r = refsAttribut(*m, 2);
      if (!r.empty()) suivant = r.front();
    } else if (t == "IFCMATERIALPROFILE" || t == "IFCMATERIALCONSTITUENT") {
      suivant = refAttribut(*m, 2);
    }
    return suivant ? nomMateriau(*suivant, profondeur + 1) : std::nullopt;
  }

 private:
  const FichierStep& f_;
};

}  // namespace

ModeleIfc lireModeleIfc(std::string texte) {
  // Beyond this a model does not fit the page's memory once indexed.
  constexpr std::size_t kTailleMax = std::size_t{1} << 30;
  if (texte.size() > kTailleMax) throw ErreurIfc("ifc.tropVolumineux", std::to_string(texte.size() >> 20) + " Mo");
  // Computed before the text is moved into the parser, as it decides between pasIfc and illisible
  // on failure.
  const bool marque = texte.substr(0, 200).find("ISO-10303-21") != std::string::npos;
  std::optional<FichierStep> lu;
  try {
    lu.emplace(FichierStep::lire(std::move(texte)));
  } catch (const ErreurStep& e) {
    const std::string message = e.what();
    // A STEP-level error on a text without the ISO-10303-21 marker means the file is not IFC at
    // all; any other parse error means a damaged one.
    if (message.find("STEP") != std::string::npos && !marque) throw ErreurIfc("ifc.pasIfc", message);
    throw ErreurIfc("ifc.illisible", message);
  }
  const FichierStep& f = *lu;
  // Any schema not starting with IFC, an empty one included, is refused.
  if (!f.schema().starts_with("IFC"))
    throw ErreurIfc("ifc.pasIfc", "schéma " + (f.schema().empty() ? std::string("inconnu") : f.schema()));
  const Lecture l(f);
  ModeleIfc m;
  m.schema = f.schema();

  // Project name and units.
  std::map<std::string, Decimal> unites;
  // Only the first project instance is read.
  for (const std::uint64_t id : f.deType("IFCPROJECT")) {
    const auto p = f.instance(id);
    if (!p) continue;
    m.projet = texteAttribut(*p, 2).value_or(texteAttribut(*p, 5).value_or(""));
    if (const auto affectation = l.inst(refAttribut(*p, 8)); affectation && affectation->type == "IFCUNITASSIGNMENT") {
      for (const std::uint64_t u : refsAttribut(*affectation, 0)) {
        const auto unite = f.instance(u);
        if (!unite) continue;
        const auto genre = enumAttribut(*unite, 1);
        // The first unit per kind wins; a unit whose factor cannot be resolved is left out, so
        // quantities of that kind stay unconverted unless they carry their own unit.
        if (!genre || unites.count(*genre)) continue;
        if (const auto facteur = l.facteurUnite(u)) unites.emplace(*genre, *facteur);
      }
    }
    break;
  }
  // Without a length unit, lengths are taken as already in metres.
  const Decimal facteurLongueur = unites.count("LENGTHUNIT") ? unites.at("LENGTHUNIT") : Decimal(1);

  // Containment: the whole of each part, then the spatial structure and nesting for the rest.
  std::unordered_map<std::uint64_t, std::uint64_t> parent, agregeDans;
  for (const std::uint64_t id : f.deType("IFCRELAGGREGATES"))
    if (const auto r = f.instance(id))
      if (const auto tout = refAttribut(*r, 4))
        for (const std::uint64_t partie : refsAttribut(*r, 5)) {
          // Aggregation overwrites and is recorded in both maps; the spatial and nesting links
          // below only fill gaps, so a part's whole takes precedence over its storey or host.
          parent[partie] = *tout;
          agregeDans[partie] = *tout;
        }
  // Each tuple gives the relation type, then the attribute holding the related elements and the
  // one holding the structure: containment lists elements at 4 and its structure at 5, nesting the
  // reverse.
  for (const auto& [type, elements, structure] :
       {std::tuple{"IFCRELCONTAINEDINSPATIALSTRUCTURE", 4, 5}, std::tuple{"IFCRELNESTS", 5, 4}})
    for (const std::uint64_t id : f.deType(type))
      if (const auto r = f.instance(id))
        if (const auto s = refAttribut(*r, static_cast<std::size_t>(structure)))
          for (const std::uint64_t e : refsAttribut(*r, static_cast<std::size_t>(elements))) parent.try_emplace(e, *s);

  // For types and materials the first relation naming an element wins.
  std::unordered_map<std::uint64_t, std::uint64_t> typeObjet, materiauDe;
  for (const std::uint64_t id : f.deType("IFCRELDEFINESBYTYPE"))
    if (const auto r = f.instance(id))
      if (const auto t = refAttribut(*r, 5))
        for (const std::uint64_t e : refsAttribut(*r, 4)) typeObjet.try_emplace(e, *t);
  for (const std::uint64_t id : f.deType("IFCRELASSOCIATESMATERIAL"))
    if (const auto r = f.instance(id))
      if (const auto mat = refAttribut(*r, 5))
        for (const std::uint64_t e : refsAttribut(*r, 4)) materiauDe.try_emplace(e, *mat);

  // Exported quantities, each set's values in its order.
  static const std::unordered_map<std::string_view, std::pair<const char*, const char*>> genres = {
      {"IFCQUANTITYLENGTH", {"longueur", "LENGTHUNIT"}},
      {"IFCQUANTITYAREA", {"surface", "AREAUNIT"}},
      {"IFCQUANTITYVOLUME", {"volume", "VOLUMEUNIT"}},
      {"IFCQUANTITYWEIGHT", {"masse", "MASSUNIT"}},
      {"IFCQUANTITYCOUNT", {"nombre", ""}}};
  // Quantities per element, in the order sets are met and values within each set.
  std::unordered_map<std::uint64_t, std::vector<QuantiteIfc>> quantites;
  std::unordered_map<std::uint64_t, std::vector<QuantiteIfc>> jeux;  // by IFCELEMENTQUANTITY
  for (const std::uint64_t id : f.deType("IFCRELDEFINESBYPROPERTIES")) {
    const auto r = f.instance(id);
    if (!r) continue;
    for (const std::uint64_t def : refsAttribut(*r, 5)) {
      if (f.typeDe(def) != "IFCELEMENTQUANTITY") continue;
      // Each quantity set is read once and cached, then copied to every element its relation
      // names, since one set may be shared.
      auto jeu = jeux.find(def);
      if (jeu == jeux.end()) {
        std::vector<QuantiteIfc> liste;
        const auto eq = f.instance(def);
        const std::string nomJeu = texteAttribut(*eq, 2).value_or("");
        for (const std::uint64_t q : refsAttribut(*eq, 5)) {
          const auto quantite = f.instance(q);
          if (!quantite) continue;
          const auto g = genres.find(quantite->type);
          if (g == genres.end()) continue;
          auto valeur = nombreAttribut(*quantite, 3);
          if (!valeur) continue;
          // Counts keep their raw value; others use their own unit, else the project's unit of
          // that kind, else 1, and are rounded to six places.
          if (std::string_view(g->second.first) != "nombre") {
            std::optional<Decimal> facteur;
            if (const auto propre = refAttribut(*quantite, 2)) facteur = l.facteurUnite(*propre);
            if (!facteur && unites.count(g->second.second)) facteur = unites.at(g->second.second);
            valeur = (*valeur * facteur.value_or(Decimal(1))).roundToPlaces(6);
          }
          liste.push_back({texteAttribut(*quantite, 0).value_or(""), g->second.first, *valeur, nomJeu, ""});
        }
        jeu = jeux.emplace(def, std::move(liste)).first;
      }
      for (const std::uint64_t e : refsAttribut(*r, 4)) {
        auto& cible = quantites[e];
        cible.insert(cible.end(), jeu->second.begin(), jeu->second.end());
      }
    }
  }

  // Storeys, sorted by elevation; those without one keep their order, last.
  std::unordered_map<std::uint64_t, std::string> nomsEtages;
  for (const std::uint64_t id : f.deType("IFCBUILDINGSTOREY")) {
    const auto e = f.instance(id);
    if (!e) continue;
    // A storey's name falls back to attribute 7, then to #id.
    EtageIfc etage{texteAttribut(*e, 2).value_or(texteAttribut(*e, 7).value_or("#" + std::to_string(id))), {}};
    if (const auto z = nombreAttribut(*e, 9)) etage.elevation = (*z * facteurLongueur).roundToPlaces(3);
    nomsEtages[id] = etage.nom;
    m.etages.push_back(std::move(etage));
  }
  // The comparator puts a missing elevation after any present one and treats two missing as equal.
  std::stable_sort(m.etages.begin(), m.etages.end(), [](const EtageIfc& a, const EtageIfc& b) {
    if (!a.elevation || !b.elevation) return a.elevation.has_value() && !b.elevation.has_value();
    return *a.elevation < *b.elevation;
  });

  // Climbs the containment map from the element's parent and returns the first storey met; 50
  // steps bound a cycle in the links.
  auto etageDe = [&](std::uint64_t id) -> std::optional<std::string> {
    std::uint64_t courant = id;
    for (int pas = 0; pas < 50; ++pas) {
      const auto p = parent.find(courant);
      if (p == parent.end()) return std::nullopt;
      courant = p->second;
      if (const auto n = nomsEtages.find(courant); n != nomsEtages.end()) return n->second;
    }
    return std::nullopt;
  };
  auto globalIdDe = [&](std::uint64_t id) -> std::optional<std::string> {
    const auto i = f.instance(id);
    return i ? texteAttribut(*i, 0) : std::nullopt;
  };

  // Elements that have openings cut into them, handed to the profile quantities.
  std::unordered_set<std::uint64_t> evides;
  for (const std::uint64_t id : f.deType("IFCRELVOIDSELEMENT"))
    if (const auto r = f.instance(id))
      if (const auto e = refAttribut(*r, 4)) evides.insert(*e);

  // Many elements share one material (a layer set usage per wall type): resolved once each.
  std::unordered_map<std::uint64_t, std::optional<std::string>> materiaux;
  // None results are cached too; references into an unordered_map stay valid across later
  // insertions, so the returned reference remains usable.
  auto nomMateriau = [&](std::uint64_t id) -> const std::optional<std::string>& {
    auto it = materiaux.find(id);
    if (it == materiaux.end()) it = materiaux.emplace(id, l.nomMateriau(id)).first;
    return it->second;
  };

  CacheProfils cacheProfils;

  // Measurable elements in file order.
  std::vector<std::uint64_t> ids;
  for (const char* classe : kClassesMesurables)
    for (const std::string_view variante : {"", "STANDARDCASE", "ELEMENTEDCASE"}) {
      const auto& liste = f.deType(std::string(classe) + std::string(variante));
      ids.insert(ids.end(), liste.begin(), liste.end());
    }
  // Sorting by instance number merges the per-class lists into one order.
  std::sort(ids.begin(), ids.end());
  std::unordered_set<std::string> agregeants;
  m.elements.reserve(ids.size());
  for (const std::uint64_t id : ids) {
    const auto i = f.instance(id);
    if (!i) continue;
    ElementIfc e;
    e.id = id;
    e.classe = classeDe(i->type);
    if (!mesurable(e.classe)) continue;
    e.globalId = texteAttribut(*i, 0).value_or("");
    e.nom = texteAttribut(*i, 2).value_or(texteAttribut(*i, 7).value_or(e.classe));
    std::optional<InstanceStep> type;
    if (const auto t = typeObjet.find(id); t != typeObjet.end()) type = f.instance(t->second);
    e.typeNom = texteAttribut(*i, 4).value_or(type ? texteAttribut(*type, 2).value_or("") : "");
    // The predefined type is read as the last attribute, from the element or else its type object;
    // NOTDEFINED and USERDEFINED count as none.
    auto predefini = i->attributs.empty() ? std::nullopt : enumAttribut(*i, i->attributs.size() - 1);
    if (!predefini && type && !type->attributs.empty()) predefini = enumAttribut(*type, type->attributs.size() - 1);
    if (predefini && *predefini != "NOTDEFINED" && *predefini != "USERDEFINED") e.predefini = *predefini;
    e.etage = etageDe(id);
    if (const auto mat = materiauDe.find(id); mat != materiauDe.end()) e.materiau = nomMateriau(mat->second);
    // An element without its own material takes its type object's.
    if (!e.materiau && type)
      if (const auto mat = materiauDe.find(type->id); mat != materiauDe.end()) e.materiau = nomMateriau(mat->second);
    // Moved out: each id is visited once, so the map entry is not needed again.
    if (const auto q = quantites.find(id); q != quantites.end()) e.quantites = std::move(q->second);
    if (const auto a = agregeDans.find(id); a != agregeDans.end()) {
      e.agregePar = globalIdDe(a->second);
      // A whole without a GlobalId is named by its instance number.
      if (!e.agregePar) e.agregePar = "#" + std::to_string(a->second);
      agregeants.insert(*e.agregePar);
    }
    if (e.classe == "IFCDOOR" || e.classe == "IFCWINDOW") {
      // Attribute 8 is the height and 9 the width; both are needed, converted to metres with three
      // decimals.
      const auto largeur = nombreAttribut(*i, 9), hauteur = nombreAttribut(*i, 8);
      if (largeur && hauteur)
        e.dimensions =
            std::pair((*largeur * facteurLongueur).roundToPlaces(3), (*hauteur * facteurLongueur).roundToPlaces(3));
    }
    e.profil = quantitesDuProfil(f, *i, facteurLongueur, evides, cacheProfils);
    m.elements.push_back(std::move(e));
  }
  // Done after the loop because a whole may be read before or after its parts; an element is
  // decomposed when some part names its GlobalId.
  for (ElementIfc& e : m.elements) e.decompose = !e.globalId.empty() && agregeants.count(e.globalId);
  return m;
}

// Adds geometric figures to each element's quantities, preferring the profile value to the mesh
// one for each of the five fields, and derives wall width and slab depth from them.
void ajouterQuantitesGeometriques(ModeleIfc& m, const std::map<std::uint64_t, QuantitesGeometriques>& maillages) {
  const Decimal seuil = Decimal::parse("0.000001");
  for (ElementIfc& e : m.elements) {
    const auto it = maillages.find(e.id);
    const QuantitesGeometriques* maillage = it == maillages.end() ? nullptr : &it->second;
    struct Pris {
      std::optional<Decimal> valeur;
      const char* calcul = "";
    };
    // One lambda serves all five fields through a pointer to member; calcul records where the
    // value came from.
    auto prendre = [&](std::optional<Decimal> QuantitesGeometriques::*champ) {
      if (e.profil.*champ) return Pris{e.profil.*champ, "profil"};
      if (maillage && maillage->*champ) return Pris{maillage->*champ, "maillage"};
      return Pris{};
    };
    const Pris volume = prendre(&QuantitesGeometriques::volume);
    const Pris laterale = prendre(&QuantitesGeometriques::surfaceLaterale);
    const Pris dessus = prendre(&QuantitesGeometriques::surfaceDessus);
    const Pris dessous = prendre(&QuantitesGeometriques::surfaceDessous);
    const Pris longueur = prendre(&QuantitesGeometriques::longueur);
    auto ajouter = [&](const char* nom, const char* grandeur, const Pris& p) {
      // Values at or below 0.000001 are dropped; kept ones are rounded to three places under the
      // set name geometrie.
      if (p.valeur && *p.valeur > seuil)
        e.quantites.push_back({nom, grandeur, p.valeur->roundToPlaces(3), "geometrie", p.calcul});
    };
    ajouter("NetVolume", "volume", volume);
    ajouter("NetSideArea", "surface", laterale);
    ajouter("NetArea", "surface", dessus);
    ajouter("NetFloorArea", "surface", dessous);
    ajouter("Length", "longueur", longueur);
    // A ratio only when both terms exist and the divisor is not zero.
    auto rapport = [&](const char* nom, const Pris& divise, const Pris& diviseur) {
      if (!divise.valeur || !diviseur.valeur || *divise.valeur <= seuil || *diviseur.valeur <= seuil) return;
      // The ratio is labelled profil only when both terms come from the profile.
      const bool exact = std::string_view(divise.calcul) == "profil" && std::string_view(diviseur.calcul) == "profil";
      ajouter(nom, "longueur", Pris{*divise.valeur / *diviseur.valeur, exact ? "profil" : "maillage"});
    };
    // Example: a wall of volume 3 with side area 15 gets Width 0.2; a slab of volume 2 and top
    // area 10 gets Depth 0.2.
    if (e.classe == "IFCWALL" || e.classe == "IFCCURTAINWALL") rapport("Width", volume, laterale);
    if (e.classe == "IFCSLAB") rapport("Depth", volume, dessus);
  }
  // Set even when no mesh figures were given.
  m.geometrie = true;
}

namespace {

// A measured figure; anything that is not a plain decimal is ignored.
std::optional<Decimal> decimalDe(const Valeur& v) {
  // Only text or number values are read; a parse failure gives none instead of throwing.
  if (!v.estTexte() && !v.estNombre()) return std::nullopt;
  try {
    return Decimal::parse(v.texte());
  } catch (const DecimalSyntaxError&) {
    return std::nullopt;
  }
}

constexpr std::array<std::pair<const char*, std::optional<Decimal> QuantitesGeometriques::*>, 5> kChampsGeometrie = {{
    {"volume", &QuantitesGeometriques::volume},
    {"surfaceDessus", &QuantitesGeometriques::surfaceDessus},
    {"surfaceDessous", &QuantitesGeometriques::surfaceDessous},
    {"surfaceLaterale", &QuantitesGeometriques::surfaceLaterale},
    {"longueur", &QuantitesGeometriques::longueur},
}};

QuantitesGeometriques geometrieDepuisValeur(const Valeur& v) {
  QuantitesGeometriques q;
  for (const auto& [nom, champ] : kChampsGeometrie) {
    const auto d = decimalDe(v[nom]);
    // Missing, unreadable or negative figures leave the field empty; zero is kept here and dropped
    // later by the threshold.
    if (d && !d->isNegative()) q.*champ = d;
  }
  return q;
}

}  // namespace

std::map<std::uint64_t, QuantitesGeometriques> maillagesDepuisValeur(const Valeur& v) {
  std::map<std::uint64_t, QuantitesGeometriques> r;
  v.pourChaqueMembre([&](std::string_view id, const Valeur& q) {
    // Keys must be one to 18 decimal digits, which always fits an unsigned 64-bit number, so
    // stoull cannot fail; other keys are ignored.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string_view::npos) return;
    r[std::stoull(std::string(id))] = geometrieDepuisValeur(q);
  });
  return r;
}

}  // namespace ovrelia

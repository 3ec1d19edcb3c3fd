/*
 * Turns a read building model into a proposal of postes. Each element, except proxies recognised
 * as markers, is classified into a lot, an ouvrage and a unit from its class, predefined type,
 * aggregation and material class. Elements that share a key (lot, ouvrage, material class,
 * thickness, door or window size, type name) are grouped into one poste, with one line per
 * element. A line's quantity is taken from named quantities, with exported sets preferred over
 * geometric ones. Postes are then totalled, given alerts, their lines ordered by storey and the
 * postes ordered by lot. The proposal can be worded with a text table, merged into a métré, or
 * round-tripped through a Valeur.
 */
#include "imports/ifc/proposition.hpp"

#include "pricing/commun.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace ovrelia {

namespace {

// Order of lots used by the final sort in proposerIfc; a lot missing from this list gets rank 8,
// after all of them.
constexpr std::array kOrdreLots = {"fondations", "gros_oeuvre", "charpente_couverture",
                                   "cloisons",   "menuiseries", "revetements",
                                   "surfaces",   "divers"};

// Candidate quantity names for each kind of unit, tried in order by quantiteDe. kAucune is used
// for counted ("u") postes, which take 1 per element instead.
const std::vector<std::string> kVolumes = {"NetVolume", "GrossVolume"};
const std::vector<std::string> kSurfacesLaterales = {"NetSideArea", "GrossSideArea", "NetSideAreaLeft", "GrossArea"};
const std::vector<std::string> kSurfaces = {"NetArea", "GrossArea", "ProjectedArea", "NetSurfaceArea",
                                            "GrossSurfaceArea"};
const std::vector<std::string> kLongueurs = {"Length", "NetLength", "GrossLength"};
const std::vector<std::string> kSurfacesPlancher = {"NetFloorArea", "GrossFloorArea"};
const std::vector<std::string> kAucune = {};

// Result of classer: lot and ouvrage keys, unit, the quantity names to look up, and whether the
// poste is retained by default. The pointers refer to string literals and to the file-scope
// vectors above, so they stay valid after classer returns.
struct Classement {
  const char* lot;
  const char* ouvrage;
  const char* unite;
  const std::vector<std::string>* noms;
  bool retenu = true;
};

// The first exported quantity whose name is in `noms` (names tried in order), else the first geometric one.
const QuantiteIfc* quantiteDe(const ElementIfc& e, const std::vector<std::string>& noms) {
  // Two passes: first only exported quantities (jeu other than "geometrie"), then only geometric
  // ones. An exported name later in the list therefore beats a geometric first name. Example: with
  // {NetVolume, GrossVolume}, a geometric NetVolume and an exported GrossVolume, GrossVolume is
  // returned.
  for (const bool geometrique : {false, true})
    for (const std::string& nom : noms)
      for (const QuantiteIfc& q : e.quantites)
        if ((q.jeu == "geometrie") == geometrique && q.nom == nom) return &q;
  // Reached when no name matches in either pass, which includes every call with an empty name
  // list.
  return nullptr;
}

// nullopt means the element itself is not counted: a decomposed roof, stair, ramp or curtain wall,
// or a plate inside an aggregate. The caller counts these in elementsDecomposes. Unknown classes
// fall through to divers/elements_divers and are not retained by default.
std::optional<Classement> classer(const ElementIfc& e, const std::string& materiau) {
  const std::string& c = e.classe;
  const bool agrege = e.agregePar.has_value();
  if (c == "IFCFOOTING") return Classement{"fondations", "semelles", "m³", &kVolumes};
  if (c == "IFCPILE") return Classement{"fondations", "pieux", "m³", &kVolumes};
  if (c == "IFCSLAB") {
    // A slab is treated as roofing, by area, when its predefined type is ROOF or it belongs to an
    // aggregate. Otherwise it is a concrete slab, by volume.
    if (e.predefini == "ROOF" || agrege) return Classement{"charpente_couverture", "toiture", "m²", &kSurfaces};
    return Classement{"gros_oeuvre", "dalles", "m³", &kVolumes};
  }
  if (c == "IFCROOF") {
    // A decomposed roof is left out so that it is not counted on top of its parts, which the slab
    // rule above classes as roofing.
    if (e.decompose) return std::nullopt;
    return Classement{"charpente_couverture", "toiture", "m²", &kSurfaces};
  }
  if (c == "IFCWALL") {
    // Wall rules in order: concrete gives voiles in m³; plaster, or a Width below 0.1, gives
    // cloisons; anything else gives maconnerie. Example: material "autre" with Width 0.07 gives
    // cloisons, and with Width 0.2 gives maconnerie.
    if (materiau == "beton") return Classement{"gros_oeuvre", "voiles", "m³", &kVolumes};
    const QuantiteIfc* largeur = quantiteDe(e, {"Width"});
    if (materiau == "platre" || (largeur && largeur->valeur < Decimal::parse("0.1")))
      return Classement{"cloisons", "cloisons", "m²", &kSurfacesLaterales};
    return Classement{"gros_oeuvre", "maconnerie", "m²", &kSurfacesLaterales};
  }
  // True for wood as well as steel. Either one sends beams and columns to charpente instead of
  // gros_oeuvre.
  const bool metal = materiau == "bois" || materiau == "acier";
  if (c == "IFCBEAM") {
    if (metal) return Classement{"charpente_couverture", "charpente", "m³", &kVolumes};
    return Classement{"gros_oeuvre", "poutres", "m³", &kVolumes};
  }
  if (c == "IFCCOLUMN") {
    if (metal) return Classement{"charpente_couverture", "charpente", "m³", &kVolumes};
    return Classement{"gros_oeuvre", "poteaux", "m³", &kVolumes};
  }
  // Members always go to charpente by length, whatever their material.
  if (c == "IFCMEMBER") return Classement{"charpente_couverture", "charpente", "ml", &kLongueurs};
  if (c == "IFCSTAIR" || c == "IFCRAMP") {
    if (e.decompose) return std::nullopt;
    return Classement{"gros_oeuvre", "escaliers", "u", &kAucune};
  }
  if (c == "IFCSTAIRFLIGHT" || c == "IFCRAMPFLIGHT") return Classement{"gros_oeuvre", "escaliers", "u", &kAucune};
  if (c == "IFCDOOR") return Classement{"menuiseries", "portes", "u", &kAucune};
  if (c == "IFCWINDOW") return Classement{"menuiseries", "fenetres", "u", &kAucune};
  if (c == "IFCRAILING") return Classement{"menuiseries", "garde_corps", "ml", &kLongueurs};
  if (c == "IFCCURTAINWALL") {
    if (e.decompose) return std::nullopt;
    return Classement{"menuiseries", "murs_rideaux", "m²", &kSurfacesLaterales};
  }
  if (c == "IFCCOVERING") return Classement{"revetements", "revetements", "m²", &kSurfaces};
  // Spaces, plates, furniture and unclassified elements are proposed with retenu set to false.
  if (c == "IFCSPACE") return Classement{"surfaces", "surfaces_locaux", "m²", &kSurfacesPlancher, false};
  if (c == "IFCPLATE") {
    if (agrege) return std::nullopt;
    return Classement{"divers", "plaques", "m²", &kSurfaces, false};
  }
  if (c == "IFCFURNISHINGELEMENT" || c == "IFCFURNITURE") return Classement{"divers", "mobilier", "u", &kAucune, false};
  return Classement{"divers", "elements_divers", "u", &kAucune, false};
}

// Words of a text, accents removed, lower case, every other character a blank; padded with blanks.
std::string mots(std::string_view texte) {
  // The leading blank, together with the trailing one added at the end, lets callers search for "
  // word " and match whole words only.
  std::string s = " ";
  for (const char c : sansAccents(texte)) {
    // Only a–z and 0–9 are kept; any other character, including an upper-case letter, acts as a
    // separator.
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum) {
      s += c;
    } else if (s.back() != ' ') {
      s += ' ';
    }
  }
  if (s.back() != ' ') s += ' ';
  return s;
}

// Replaces every "{{nom}}" in the template. Example: remplacer("ép. {{cm}} cm", "cm", "20") gives
// "ép. 20 cm".
std::string remplacer(std::string modele, std::string_view nom, const std::string& valeur) {
  const std::string cle = "{{" + std::string(nom) + "}}";
  for (std::size_t p; (p = modele.find(cle)) != std::string::npos;) modele.replace(p, cle.size(), valeur);
  return modele;
}

// Declared ahead because nombreTexte calls it before its definition.
std::string texteDe(const Valeur& textes, std::string_view groupe, std::string_view cle);

// Replaces the decimal point of the number's text with the "virgule" text, so that "20.5" becomes
// "20,5" with the default table.
std::string nombreTexte(const Decimal& d, const Valeur& textes) {
  std::string s = d.toString();
  const std::string virgule = texteDe(textes, "", "virgule");
  if (const auto p = s.find('.'); p != std::string::npos) s.replace(p, 1, virgule);
  return s;
}

// An empty groupe looks up a top-level key. When the given table has no text at that path, the
// same path in textesIfcParDefaut is used, so a partial override only needs the keys it changes.
std::string texteDe(const Valeur& textes, std::string_view groupe, std::string_view cle) {
  const Valeur& v = groupe.empty() ? textes[cle] : textes[groupe][cle];
  if (v.estTexte()) return std::string(v.texte());
  const Valeur& defaut = groupe.empty() ? textesIfcParDefaut()[cle] : textesIfcParDefaut()[groupe][cle];
  return std::string(defaut.texte());
}

// Decimals are stored as text, and as null when absent. decimalDe reads them back from a text or a
// number and gives nullopt for any other kind of value.
Valeur decimalOuNull(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }
std::optional<Decimal> decimalDe(const Valeur& v) {
  if (!v.estTexte() && !v.estNombre()) return std::nullopt;
  return Decimal::parse(v.texte());
}
std::optional<std::string> texteOuRien(const Valeur& v) {
  return v.estTexte() ? std::optional<std::string>(std::string(v.texte())) : std::nullopt;
}

}  // namespace

// Substring tests run in order of priority: concrete, then wood, steel, plaster. A name such as
// "béton bois" therefore classes as beton. An empty name matches nothing and gives "autre".
std::string classeMateriau(std::string_view nom) {
  const std::string s = sansAccents(nom);
  const std::string m = mots(nom);
  auto contient = [&](std::initializer_list<const char*> liste) {
    return std::any_of(liste.begin(), liste.end(), [&](const char* x) { return s.find(x) != std::string::npos; });
  };
  if (contient({"beton", "concrete", "cement", "ciment"})) return "beton";
  if (contient({"bois", "wood", "timber", "spruce", "pine", "oak", "sapin", "epicea", "glulam", "lamelle"}))
    return "bois";
  // "fer" is only matched as a whole word in the padded word string, not as a substring of the
  // name.
  if (contient({"acier", "steel", "metal", "alumin", "iron"}) || m.find(" fer ") != std::string::npos) return "acier";
  if (contient({"platre", "gypsum", "plaster", "placo", "plasterboard"})) return "platre";
  return "autre";
}

// The name and the type name are joined and split into padded words. Each pattern is bounded by
// blanks, so it matches only whole words or phrases; "project base point" matches " project base
// ".
bool estRepere(std::string_view nom, std::string_view typeNom) {
  const std::string m = mots(std::string(nom) + " " + std::string(typeNom));
  for (const char* mot : {" origin ", " origine ", " survey ", " base point ", " basepoint ", " point de base ",
                          " project base ", " projectbase ", " marker ", " repere ", " north ", " nord "})
    if (m.find(mot) != std::string::npos) return true;
  // Only a word start is required here, so any word that begins with "georef" counts.
  return m.find(" georef") != std::string::npos || m.find(" geo ref") != std::string::npos;
}

PropositionIfc proposerIfc(const ModeleIfc& m) {
  PropositionIfc p;
  p.schema = m.schema;
  p.projet = m.projet;
  // Maps each storey name to its first index. try_emplace keeps the first rank when names repeat,
  // while p.etages keeps every name.
  std::unordered_map<std::string, std::size_t> rangEtage;
  for (const EtageIfc& e : m.etages) {
    rangEtage.try_emplace(e.nom, p.etages.size());
    p.etages.push_back(e.nom);
  }
  // Poste key to index in p.postes.
  std::unordered_map<std::string, std::size_t> parCle;
  for (const ElementIfc& e : m.elements) {
    ++p.elementsLus;
    // Marker proxies are still counted in elementsLus, then skipped.
    if (e.classe == "IFCBUILDINGELEMENTPROXY" && estRepere(e.nom, e.typeNom)) {
      ++p.elementsReperes;
      continue;
    }
    // A missing material name is classed as "" and so becomes "autre".
    const std::string materiau = classeMateriau(e.materiau.value_or(""));
    const auto c = classer(e, materiau);
    if (!c) {
      ++p.elementsDecomposes;
      continue;
    }
    const std::string ouvrage = c->ouvrage;
    std::optional<Decimal> epaisseur;
    const QuantiteIfc* ep = nullptr;
    // Thickness comes from Width for walls and from Depth, else Width, for slabs, rounded to 2
    // places. Because it is part of the key, 0.198 and 0.202 both round to 0.20 and share a poste,
    // while 0.25 gets its own.
    if (ouvrage == "maconnerie" || ouvrage == "cloisons" || ouvrage == "voiles") ep = quantiteDe(e, {"Width"});
    if (ouvrage == "dalles") ep = quantiteDe(e, {"Depth", "Width"});
    if (ep) epaisseur = ep->valeur.roundToPlaces(2);
    const bool menuiserie = ouvrage == "portes" || ouvrage == "fenetres";
    std::string taille;
    // The size part, such as "0.9x2.1", is only filled for doors and windows that have dimensions.
    if (menuiserie && e.dimensions) taille = e.dimensions->first.toString() + "x" + e.dimensions->second.toString();
    // Key fields are lot|ouvrage|materiau|thickness|size|type name. Empty parts are kept so that
    // each field stays in its position, e.g. "gros_oeuvre|voiles|beton|0.2||".
    std::string cle = c->lot;
    for (const std::string& partie : {ouvrage, materiau, epaisseur ? epaisseur->toString() : std::string(), taille,
                                      menuiserie ? e.typeNom : std::string()}) {
      cle += '|';
      cle += partie;
    }
    // The first element with a given key creates the poste, and the poste's descriptive fields
    // come from that element.
    auto [it, nouveau] = parCle.try_emplace(cle, p.postes.size());
    if (nouveau) {
      PosteIfc poste;
      poste.cle = cle;
      poste.lot = c->lot;
      poste.ouvrage = ouvrage;
      poste.materiau = materiau;
      poste.materiauLu = e.materiau;
      poste.epaisseur = epaisseur;
      if (menuiserie) {
        poste.dimensions = e.dimensions;
        poste.typeNom = e.typeNom;
      }
      poste.unite = c->unite;
      poste.quantite = Decimal(0);
      poste.retenuParDefaut = c->retenu;
      p.postes.push_back(std::move(poste));
    }
    PosteIfc& poste = p.postes[it->second];
    // materiauLu survives only while every element of the poste has the same read material. Once
    // it is cleared, later elements compare unequal or equal to nullopt, so it stays cleared.
    if (!nouveau && poste.materiauLu != e.materiau) poste.materiauLu = std::nullopt;
    // The line starts with the element's id, name and storey, no quantity, not geometric, and an
    // empty calcul.
    LigneIfc ligne{e.globalId, e.nom, e.etage, std::nullopt, false, ""};
    // Counted postes take 1 per element. Others take the first matching quantity, rounded to 3
    // places. When nothing matches, the line keeps no quantity.
    if (std::string_view(c->unite) == "u") {
      ligne.quantite = Decimal(1);
    } else if (const QuantiteIfc* q = quantiteDe(e, *c->noms)) {
      ligne.quantite = q->valeur.roundToPlaces(3);
      ligne.geometrie = q->jeu == "geometrie";
      ligne.calcul = q->calcul;
      // The source is the name of the first exported quantity used in the poste; geometric
      // quantities never set it.
      if (!ligne.geometrie && !poste.source) poste.source = q->nom;
    }
    poste.lignes.push_back(std::move(ligne));
  }
  for (PosteIfc& poste : p.postes) {
    // tout stays true when no line has a quantity; manque becomes true when at least one line
    // lacks one. Example: three lines, two with quantities: the total is their sum and the alert
    // is "quantite_partielle".
    bool manque = false, tout = true, geometrie = false;
    for (const LigneIfc& l : poste.lignes) {
      if (l.quantite) {
        poste.quantite += *l.quantite;
        tout = false;
      } else {
        manque = true;
      }
      geometrie = geometrie || l.geometrie;
    }
    if (tout) {
      poste.alertes.emplace_back("sans_quantite");
    } else if (manque) {
      poste.alertes.emplace_back("quantite_partielle");
    }
    // The geometric alert is independent of the two above and can accompany either one.
    if (geometrie) poste.alertes.emplace_back("quantite_geometrie");
    auto rang = [&](const LigneIfc& l) {
      // Lines with no storey, or a storey name not in the model, rank after all known storeys.
      if (!l.etage) return rangEtage.size();
      const auto r = rangEtage.find(*l.etage);
      return r == rangEtage.end() ? rangEtage.size() : r->second;
    };
    const auto parEtage = [&](const LigneIfc& a, const LigneIfc& b) { return rang(a) < rang(b); };
    // Stable sort keeps the element order within each storey.
    if (!std::is_sorted(poste.lignes.begin(), poste.lignes.end(), parEtage))
      std::stable_sort(poste.lignes.begin(), poste.lignes.end(), parEtage);
  }
  auto rangLot = [](const std::string& lot) {
    return static_cast<std::size_t>(std::find(kOrdreLots.begin(), kOrdreLots.end(), lot) - kOrdreLots.begin());
  };
  // Stable sort keeps the creation order of postes within a lot.
  std::stable_sort(p.postes.begin(), p.postes.end(),
                   [&](const PosteIfc& a, const PosteIfc& b) { return rangLot(a.lot) < rangLot(b.lot); });
  return p;
}

// The JSON is parsed once, on the first call, into a function-local static. Each call returns that
// table.
Valeur textesIfcParDefaut() {
  static const Valeur textes = Valeur::depuisJson(R"({
    "lots": {"fondations": "Fondations", "gros_oeuvre": "Gros œuvre", "charpente_couverture": "Charpente – couverture",
             "cloisons": "Cloisons", "menuiseries": "Menuiseries", "revetements": "Revêtements",
             "surfaces": "Surfaces des locaux", "divers": "Divers"},
    "ouvrages": {"semelles": "Béton armé pour semelles", "pieux": "Pieux", "dalles": "Béton armé pour dalles",
                 "poutres": "Béton armé pour poutres", "poteaux": "Béton armé pour poteaux",
                 "voiles": "Béton armé pour voiles", "maconnerie": "Maçonnerie", "cloisons": "Cloisons",
                 "escaliers": "Escaliers", "toiture": "Couverture", "charpente": "Charpente", "portes": "Porte",
                 "fenetres": "Fenêtre", "garde_corps": "Garde-corps", "murs_rideaux": "Mur-rideau",
                 "revetements": "Revêtement", "surfaces_locaux": "Surface de plancher des locaux",
                 "plaques": "Plaques", "elements_divers": "Élément divers", "mobilier": "Mobilier"},
    "materiaux": {"beton": "béton", "bois": "bois", "acier": "acier", "platre": "plâtre"},
    "epaisseur": "ép. {{cm}} cm",
    "dimensions": "{{l}} × {{h}} m",
    "virgule": ",",
    "notes": {"source": "Quantité tirée de la maquette IFC ({{quantite}}).",
              "geometrie": "Quantités calculées sur la géométrie de la maquette IFC, à vérifier.",
              "decompte": "Décompte des éléments de la maquette IFC.",
              "absente": "Quantité absente de la maquette IFC : à métrer.",
              "ligneGeometrie": "Calculée sur la géométrie de la maquette."}
  })");
  return textes;
}

std::string designationPosteIfc(const PosteIfc& p, const Valeur& textes) {
  std::vector<std::string> parties = {texteDe(textes, "ouvrages", p.ouvrage)};
  // Concrete ouvrages already name their material in their text, so the material class is not
  // added for them.
  static const std::array sansMateriau = {"voiles", "dalles", "semelles", "poutres", "poteaux"};
  // Parts are appended in order: ouvrage, material (unless "autre" or listed above), thickness,
  // size, type name. Example for a wood door: "Porte – bois – 0,9 × 2,1 m – " followed by its type
  // name.
  if (p.materiau != "autre" && std::find(sansMateriau.begin(), sansMateriau.end(), p.ouvrage) == sansMateriau.end())
    parties.push_back(texteDe(textes, "materiaux", p.materiau));
  // The thickness is multiplied by 100 to fill {{cm}}, so 0.2 is written as 20 with the decimal
  // separator from the texts.
  if (p.epaisseur)
    parties.push_back(
        remplacer(texteDe(textes, "", "epaisseur"), "cm", nombreTexte(*p.epaisseur * Decimal(100), textes)));
  if (p.dimensions)
    parties.push_back(
        remplacer(remplacer(texteDe(textes, "", "dimensions"), "l", nombreTexte(p.dimensions->first, textes)), "h",
                  nombreTexte(p.dimensions->second, textes)));
  if (!p.typeNom.empty()) parties.push_back(p.typeNom);
  std::string r;
  for (const std::string& x : parties) {
    // Empty parts are skipped so that no separator is doubled.
    if (x.empty()) continue;
    if (!r.empty()) r += " – ";
    r += x;
  }
  return r;
}

std::string designationLigneIfc(const LigneIfc& l, bool plusieursEtages) {
  // The storey is appended only when the proposal has more than one storey, e.g. "Mur 1 · R+1".
  return plusieursEtages && l.etage ? l.designation + " · " + *l.etage : l.designation;
}

// Note priority: a named exported source, then any geometric line, then counting, and otherwise a
// quantity to be measured.
std::string notePosteIfc(const PosteIfc& p, const Valeur& textes) {
  if (p.source) return remplacer(texteDe(textes, "notes", "source"), "quantite", *p.source);
  if (std::any_of(p.lignes.begin(), p.lignes.end(), [](const LigneIfc& l) { return l.geometrie; }))
    return texteDe(textes, "notes", "geometrie");
  if (p.unite == "u") return texteDe(textes, "notes", "decompte");
  return texteDe(textes, "notes", "absente");
}

Valeur fusionnerIfc(const Valeur& depart, const PropositionIfc& p, const std::set<std::string>& retenus,
                    ModeImport mode, const Valeur& textes, const GenerateurId& nouvelId,
                    const std::function<void(const std::string&, const std::string&)>& rappel) {
  // Remplacer starts from an empty métré; otherwise the new lots are appended after the existing
  // content. inserer returns a new métré, which is reassigned each time.
  Valeur metre = mode == ModeImport::Remplacer ? metreVide() : depart;
  struct LotCree {
    std::string id, code;
    std::size_t postes = 0;
  };
  // Lots are keyed by their worded text, so two lot keys with the same text share one created lot.
  std::unordered_map<std::string, LotCree> lots;
  const bool plusieursEtages = p.etages.size() > 1;
  const std::string noteLigne = texteDe(textes, "notes", "ligneGeometrie");
  for (const PosteIfc& poste : p.postes) {
    // Only keys in retenus are merged; retenuParDefaut is not consulted here.
    if (!retenus.count(poste.cle)) continue;
    const std::string texteLot = texteDe(textes, "lots", poste.lot);
    auto it = lots.find(texteLot);
    if (it == lots.end()) {
      // A new lot goes after the root's current children, and its code is that rank plus 1.
      // Example: with 2 existing root lots, the first new lot is "3" and its postes are "3.1",
      // "3.2", and so on.
      const std::size_t rang = enfantsDe(metre, kRacine).size();
      LotCree lot{nouvelId(), std::to_string(rang + 1), 0};
      metre = inserer(
          metre, nouveauLot(lot.id, kRacine, Valeur::objet({{"code", lot.code}, {"designation", texteLot}})), rang);
      it = lots.emplace(texteLot, lot).first;
    }
    LotCree& lot = it->second;
    const std::string id = nouvelId();
    // The poste is placed after the lot's current children, with an empty typed quantity and its
    // origin marked as imported.
    metre = inserer(metre,
                    nouveauPoste(id, lot.id,
                                 Valeur::objet({{"code", lot.code + "." + std::to_string(++lot.postes)},
                                                {"designation", designationPosteIfc(poste, textes)},
                                                {"unite", poste.unite},
                                                {"quantiteSaisie", ""},
                                                {"origine", "importee"},
                                                {"note", notePosteIfc(poste, textes)}})),
                    enfantsDe(metre, lot.id).size());
    std::size_t rangLigne = 0;
    for (const LigneIfc& l : poste.lignes) {
      std::vector<Membre> champs = {{"designation", designationLigneIfc(l, plusieursEtages)},
                                    {"referencePlan", l.globalId},
                                    {"note", l.geometrie ? noteLigne : std::string()}};
      // Counted postes get a count of "1" per line. Others get the quantity text as a formula,
      // left empty when the quantity is missing.
      if (poste.unite == "u") {
        champs.emplace_back("nombre", "1");
      } else {
        champs.emplace_back("formule", l.quantite ? l.quantite->toString() : std::string());
      }
      metre = inserer(metre, nouvelleLigne(nouvelId(), id, Valeur::objet(std::move(champs))), rangLigne++);
    }
    // Called once per merged poste, after its lines are inserted.
    if (rappel) rappel(poste.cle, id);
  }
  return metre;
}

// Decimals are written as text or null, calcul only on geometric lines, and each poste's
// designation is worded with textes.
Valeur propositionIfcEnValeur(const PropositionIfc& p, const Valeur& textes) {
  std::vector<Valeur> postes;
  for (const PosteIfc& x : p.postes) {
    std::vector<Valeur> lignes, alertes;
    for (const LigneIfc& l : x.lignes) {
      std::vector<Membre> champs = {{"globalId", l.globalId},
                                    {"designation", l.designation},
                                    {"etage", l.etage ? Valeur(*l.etage) : Valeur()},
                                    {"quantite", decimalOuNull(l.quantite)},
                                    {"geometrie", l.geometrie}};
      // calcul is only written for geometric lines; a line without it reads back through texte()
      // of the missing value.
      if (l.geometrie) champs.emplace_back("calcul", l.calcul);
      lignes.push_back(Valeur::objet(std::move(champs)));
    }
    for (const std::string& a : x.alertes) alertes.emplace_back(a);
    postes.push_back(
        Valeur::objet({{"cle", x.cle},
                       {"lot", x.lot},
                       {"ouvrage", x.ouvrage},
                       {"materiau", x.materiau},
                       {"materiauLu", x.materiauLu ? Valeur(*x.materiauLu) : Valeur()},
                       {"epaisseur", decimalOuNull(x.epaisseur)},
                       {"dimensions", x.dimensions ? Valeur::objet({{"largeur", x.dimensions->first.toString()},
                                                                    {"hauteur", x.dimensions->second.toString()}})
                                                   : Valeur()},
                       {"typeNom", x.typeNom},
                       {"unite", x.unite},
                       {"source", x.source ? Valeur(*x.source) : Valeur()},
                       {"quantite", x.quantite.toString()},
                       {"lignes", Valeur::tableau(std::move(lignes))},
                       {"alertes", Valeur::tableau(std::move(alertes))},
                       {"retenuParDefaut", x.retenuParDefaut},
                       {"designation", designationPosteIfc(x, textes)}}));
  }
  std::vector<Valeur> etages(p.etages.begin(), p.etages.end());
  return Valeur::objet({{"schema", p.schema},
                        {"projet", p.projet},
                        {"etages", Valeur::tableau(std::move(etages))},
                        {"postes", Valeur::tableau(std::move(postes))},
                        {"elementsLus", Valeur::entier(p.elementsLus)},
                        {"elementsDecomposes", Valeur::entier(p.elementsDecomposes)},
                        {"elementsReperes", Valeur::entier(p.elementsReperes)}});
}

// Reads the shape written by propositionIfcEnValeur. The designation and the element counters are
// not read, so the counters keep their zero defaults.
PropositionIfc propositionIfcDepuisValeur(const Valeur& v) {
  PropositionIfc p;
  p.schema = std::string(v["schema"].texte());
  p.projet = std::string(v["projet"].texte());
  for (const Valeur& e : v["etages"].elements()) p.etages.emplace_back(e.texte());
  for (const Valeur& x : v["postes"].elements()) {
    PosteIfc poste;
    poste.cle = std::string(x["cle"].texte());
    poste.lot = std::string(x["lot"].texte());
    poste.ouvrage = std::string(x["ouvrage"].texte());
    poste.materiau = std::string(x["materiau"].texte());
    poste.materiauLu = texteOuRien(x["materiauLu"]);
    poste.epaisseur = decimalDe(x["epaisseur"]);
    if (x["dimensions"].estObjet()) {
      const auto l = decimalDe(x["dimensions"]["largeur"]), h = decimalDe(x["dimensions"]["hauteur"]);
      // Dimensions are kept only when both width and height parse.
      if (l && h) poste.dimensions = std::pair(*l, *h);
    }
    poste.typeNom = std::string(x["typeNom"].texte());
    poste.unite = std::string(x["unite"].texte());
    poste.source = texteOuRien(x["source"]);
    // A missing or unreadable total reads as 0.
    poste.quantite = decimalDe(x["quantite"]).value_or(Decimal(0));
    for (const Valeur& l : x["lignes"].elements())
      poste.lignes.push_back({std::string(l["globalId"].texte()), std::string(l["designation"].texte()),
                              texteOuRien(l["etage"]), decimalDe(l["quantite"]), l["geometrie"].booleen(),
                              std::string(l["calcul"].texte())});
    for (const Valeur& a : x["alertes"].elements()) poste.alertes.emplace_back(a.texte());
    poste.retenuParDefaut = x["retenuParDefaut"].booleen();
    p.postes.push_back(std::move(poste));
  }
  return p;
}

}  // namespace ovrelia

// The building model read from an IFC file: units, storeys, the measurable
// elements with their storey, material, type and exported quantities, and the
// exact quantities of the elements whose body is an extrusion of a parametric
// profile.
#pragma once

#include "core/decimal.hpp"
#include "core/messages.hpp"
#include "core/valeur.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

// An IFC model that cannot be used: code `ifc.pasIfc` or `ifc.illisible`,
// with the reader's detail as parameter.
class ErreurIfc : public std::runtime_error, public AvecCode {
 public:
  ErreurIfc(const char* code, const std::string& detail)
      : std::runtime_error(formuler(code, {{"detail", detail}})), AvecCode({code, {{"detail", detail}}}) {}
};

struct QuantiteIfc {
  std::string nom;
  std::string grandeur;  // longueur, surface, volume, masse, nombre
  Decimal valeur;
  std::string jeu;     // the quantity set's name, or "geometrie"
  std::string calcul;  // for jeu "geometrie": "profil" (exact) or "maillage"
};

// Quantities computed from an element's shape (metres, m², m³).
struct QuantitesGeometriques {
  std::optional<Decimal> volume, surfaceDessus, surfaceDessous, surfaceLaterale, longueur;
};

struct ElementIfc {
  std::uint64_t id = 0;
  std::string globalId, classe, nom, typeNom, predefini;
  std::optional<std::string> etage, materiau;
  std::vector<QuantiteIfc> quantites;
  bool decompose = false;
  std::optional<std::string> agregePar;
  std::optional<std::pair<Decimal, Decimal>> dimensions;  // largeur, hauteur
  QuantitesGeometriques profil;                           // exact, from an extruded parametric profile
};

struct EtageIfc {
  std::string nom;
  std::optional<Decimal> elevation;
};

struct ModeleIfc {
  std::string schema, projet;
  std::vector<EtageIfc> etages;
  std::vector<ElementIfc> elements;
  bool geometrie = false;
};

// Throws ErreurIfc. The text is the file's bytes (UTF-8).
ModeleIfc lireModeleIfc(std::string texte);

// Adds the geometric quantities of every element: the exact profile ones where
// known, else those measured on its meshes (`maillages`, by instance number).
void ajouterQuantitesGeometriques(ModeleIfc& m, const std::map<std::uint64_t, QuantitesGeometriques>& maillages);

// The quantities measured on meshes as the page sends them: {instance: {volume, surfaceDessus, …}}.
std::map<std::uint64_t, QuantitesGeometriques> maillagesDepuisValeur(const Valeur& v);

}  // namespace ovrelia

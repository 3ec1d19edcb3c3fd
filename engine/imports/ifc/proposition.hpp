// From the building model to proposed postes: each element classified into a
// lot and an ouvrage, like elements grouped (one measurement line each), the
// quantity taken from the exported sets or else the geometry, and the alerts.
#pragma once

#include "core/valeur.hpp"
#include "imports/fusion.hpp"
#include "imports/ifc/modele.hpp"

#include <functional>
#include <set>

namespace ovrelia {

struct LigneIfc {
  std::string globalId, designation;
  std::optional<std::string> etage;
  std::optional<Decimal> quantite;
  bool geometrie = false;
  std::string calcul;  // for a geometric line: "profil" or "maillage"
};

struct PosteIfc {
  std::string cle, lot, ouvrage, materiau;
  std::optional<std::string> materiauLu;
  std::optional<Decimal> epaisseur;
  std::optional<std::pair<Decimal, Decimal>> dimensions;
  std::string typeNom, unite;
  std::optional<std::string> source;
  Decimal quantite;
  std::vector<LigneIfc> lignes;
  std::vector<std::string> alertes;
  bool retenuParDefaut = true;
};

struct PropositionIfc {
  std::string schema, projet;
  std::vector<std::string> etages;
  std::vector<PosteIfc> postes;
  long long elementsLus = 0, elementsDecomposes = 0, elementsReperes = 0;
};

// Material class of a material name: beton, bois, acier, platre or autre.
std::string classeMateriau(std::string_view nom);
// A building-element proxy that only marks a point (base point, north, survey…).
bool estRepere(std::string_view nom, std::string_view typeNom);

PropositionIfc proposerIfc(const ModeleIfc& m);
// Each poste with its designation worded with `textes` (see textesIfcParDefaut).
Valeur propositionIfcEnValeur(const PropositionIfc& p, const Valeur& textes);
PropositionIfc propositionIfcDepuisValeur(const Valeur& v);

// The words of postes and notes in the interface language; French by default.
// An object of the same shape as the default's JSON (lots, ouvrages,
// materiaux, epaisseur, dimensions, notes) overrides any of them.
Valeur textesIfcParDefaut();
std::string designationPosteIfc(const PosteIfc& p, const Valeur& textes);
std::string designationLigneIfc(const LigneIfc& l, bool plusieursEtages);
std::string notePosteIfc(const PosteIfc& p, const Valeur& textes);

// Appends the retained postes (by key) under one new lot per lot text, with
// one measurement line per element; `rappel` receives (key, new poste id).
Valeur fusionnerIfc(const Valeur& metre, const PropositionIfc& p, const std::set<std::string>& retenus, ModeImport mode,
                    const Valeur& textes, const GenerateurId& nouvelId,
                    const std::function<void(const std::string&, const std::string&)>& rappel = {});

}  // namespace ovrelia

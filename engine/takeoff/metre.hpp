// The take-off value: lots, postes and lignes in two maps, `noeuds` (id to
// record) and `enfants` (parent id to the ordered child ids, "racine" being
// the invisible root). Values are immutable and share unchanged records.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ovrelia {

inline constexpr const char* kRacine = "racine";

enum class TypeNoeud { Lot, Poste, Ligne };
const char* nomType(TypeNoeud t);  // "lot", "poste", "ligne"

// One record; the fields a type does not use stay empty.
struct Noeud {
  std::string id;
  std::string parent;
  TypeNoeud type = TypeNoeud::Lot;
  std::string code;
  std::string designation;
  // lot
  std::optional<bool> installation;
  // poste
  std::string unite;
  std::string quantiteSaisie;
  std::string origine = "saisie";
  std::optional<std::string> prestation;
  std::optional<std::string> natureQuantite;
  // poste and ligne
  std::string referencePlan;
  std::string note;
  // ligne
  bool deduction = false;
  std::string nombre;
  std::string longueur;
  std::string largeur;
  std::string hauteur;
  std::string formule;
};

using NoeudPtr = std::shared_ptr<const Noeud>;
using ListeEnfants = std::shared_ptr<const std::vector<std::string>>;

struct Metre {
  std::shared_ptr<const std::unordered_map<std::string, NoeudPtr>> noeuds;
  std::shared_ptr<const std::unordered_map<std::string, ListeEnfants>> enfants;

  const Noeud* noeud(const std::string& id) const;
  const std::vector<std::string>& enfantsDe(const std::string& parent) const;
};

Metre metreVide();

// The poste's children that are lignes, in order.
std::vector<const Noeud*> lignesDuPoste(const Metre& metre, const std::string& posteId);

// Reads one node record; throws std::invalid_argument when it is not one.
Noeud noeudDepuisJson(const std::string& id, const nlohmann::json& record);

// Reads a take-off from its JSON form; throws std::invalid_argument with a
// readable message when the value is not a take-off.
Metre metreDepuisJson(const nlohmann::json& json);

}  // namespace ovrelia

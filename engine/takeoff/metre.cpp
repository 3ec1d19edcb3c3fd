#include "takeoff/metre.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace ovrelia {

const char* nomType(TypeNoeud t) {
  switch (t) {
    case TypeNoeud::Lot: return "lot";
    case TypeNoeud::Poste: return "poste";
    case TypeNoeud::Ligne: return "ligne";
  }
  return "";
}

const Noeud* Metre::noeud(const std::string& id) const {
  auto it = noeuds->find(id);
  return it == noeuds->end() ? nullptr : it->second.get();
}

const std::vector<std::string>& Metre::enfantsDe(const std::string& parent) const {
  static const std::vector<std::string> aucun;
  auto it = enfants->find(parent);
  return it == enfants->end() ? aucun : *it->second;
}

Metre metreVide() {
  auto enfants = std::make_shared<std::unordered_map<std::string, ListeEnfants>>();
  enfants->emplace(kRacine, std::make_shared<const std::vector<std::string>>());
  return Metre{std::make_shared<const std::unordered_map<std::string, NoeudPtr>>(), enfants};
}

std::vector<const Noeud*> lignesDuPoste(const Metre& metre, const std::string& posteId) {
  std::vector<const Noeud*> lignes;
  for (const std::string& id : metre.enfantsDe(posteId)) {
    const Noeud* n = metre.noeud(id);
    if (n && n->type == TypeNoeud::Ligne) lignes.push_back(n);
  }
  return lignes;
}

namespace {

using nlohmann::json;

[[noreturn]] void invalide(const std::string& why) { throw std::invalid_argument("métré invalide : " + why); }

std::string texte(const json& record, const char* champ, const std::string& id) {
  auto it = record.find(champ);
  if (it == record.end() || it->is_null()) return {};
  if (!it->is_string()) invalide("le champ " + std::string(champ) + " du noeud " + id + " n'est pas un texte");
  return it->get<std::string>();
}

std::optional<std::string> texteOptionnel(const json& record, const char* champ, const std::string& id) {
  if (!record.contains(champ) || record.at(champ).is_null()) return std::nullopt;
  return texte(record, champ, id);
}

std::optional<bool> booleen(const json& record, const char* champ, const std::string& id) {
  auto it = record.find(champ);
  if (it == record.end() || it->is_null()) return std::nullopt;
  if (!it->is_boolean()) invalide("le champ " + std::string(champ) + " du noeud " + id + " n'est pas un booléen");
  return it->get<bool>();
}

Noeud lireNoeud(const std::string& id, const json& r) {
  if (!r.is_object()) invalide("le noeud " + id + " n'est pas un objet");
  Noeud n;
  n.id = id;
  n.parent = texte(r, "parent", id);
  std::string type = texte(r, "type", id);
  if (type == "lot") n.type = TypeNoeud::Lot;
  else if (type == "poste") n.type = TypeNoeud::Poste;
  else if (type == "ligne") n.type = TypeNoeud::Ligne;
  else invalide("le noeud " + id + " a un type inconnu « " + type + " »");
  n.designation = texte(r, "designation", id);
  n.referencePlan = texte(r, "referencePlan", id);
  n.note = texte(r, "note", id);
  switch (n.type) {
    case TypeNoeud::Lot:
      n.code = texte(r, "code", id);
      n.installation = booleen(r, "installation", id);
      break;
    case TypeNoeud::Poste:
      n.code = texte(r, "code", id);
      n.unite = texte(r, "unite", id);
      n.quantiteSaisie = texte(r, "quantiteSaisie", id);
      if (auto o = texteOptionnel(r, "origine", id)) n.origine = *o;
      n.prestation = texteOptionnel(r, "prestation", id);
      n.natureQuantite = texteOptionnel(r, "natureQuantite", id);
      break;
    case TypeNoeud::Ligne:
      n.deduction = booleen(r, "deduction", id).value_or(false);
      n.nombre = texte(r, "nombre", id);
      n.longueur = texte(r, "longueur", id);
      n.largeur = texte(r, "largeur", id);
      n.hauteur = texte(r, "hauteur", id);
      n.formule = texte(r, "formule", id);
      break;
  }
  return n;
}

}  // namespace

Noeud noeudDepuisJson(const std::string& id, const json& record) { return lireNoeud(id, record); }

Metre metreDepuisJson(const json& j) {
  if (!j.is_object()) invalide("un objet avec noeuds et enfants est attendu");
  auto noeudsJson = j.find("noeuds");
  auto enfantsJson = j.find("enfants");
  if (noeudsJson == j.end() || !noeudsJson->is_object()) invalide("l'objet noeuds manque");
  if (enfantsJson == j.end() || !enfantsJson->is_object()) invalide("l'objet enfants manque");
  if (!enfantsJson->contains(kRacine)) invalide("la liste racine manque dans enfants");

  auto noeuds = std::make_shared<std::unordered_map<std::string, NoeudPtr>>();
  noeuds->reserve(noeudsJson->size());
  for (const auto& [id, record] : noeudsJson->items()) {
    if (id == kRacine) invalide("racine ne peut pas être un noeud");
    noeuds->emplace(id, std::make_shared<const Noeud>(lireNoeud(id, record)));
  }
  auto enfants = std::make_shared<std::unordered_map<std::string, ListeEnfants>>();
  enfants->reserve(enfantsJson->size());
  for (const auto& [parent, liste] : enfantsJson->items()) {
    if (!liste.is_array()) invalide("les enfants de " + parent + " ne sont pas une liste");
    auto ids = std::make_shared<std::vector<std::string>>();
    ids->reserve(liste.size());
    for (const json& child : liste) {
      if (!child.is_string()) invalide("un enfant de " + parent + " n'est pas un identifiant");
      const std::string& childId = child.get_ref<const std::string&>();
      if (!noeuds->count(childId)) invalide("l'enfant " + childId + " de " + parent + " n'existe pas");
      ids->push_back(childId);
    }
    enfants->emplace(parent, std::move(ids));
  }
  return Metre{std::move(noeuds), std::move(enfants)};
}

}  // namespace ovrelia

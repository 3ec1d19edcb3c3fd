#include "takeoff/calcul_json.hpp"

namespace ovrelia {

nlohmann::json resultatLigneEnJson(const ResultatLigne& r) {
  if (r.ok) return {{"ok", true}, {"quantite", r.quantite.toString()}};
  nlohmann::json j = {{"ok", false}, {"erreur", r.erreur}, {"message", r.message}};
  j["dimension"] = r.dimension ? nlohmann::json(nomDimension(*r.dimension)) : nlohmann::json(nullptr);
  return j;
}

nlohmann::json resultatPosteEnJson(const ResultatPoste& r) {
  return {{"quantite", r.quantite ? nlohmann::json(r.quantite->toString()) : nlohmann::json(nullptr)},
          {"origine", r.origine.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.origine)},
          {"lignesEnErreur", r.lignesEnErreur}};
}

nlohmann::json calculMetreEnJson(const CalculMetre& calcul) {
  nlohmann::json lignes = nlohmann::json::object();
  for (const auto& [id, r] : calcul.lignes) lignes[id] = resultatLigneEnJson(r);
  nlohmann::json postes = nlohmann::json::object();
  for (const auto& [id, r] : calcul.postes) postes[id] = resultatPosteEnJson(r);
  return {{"lignes", std::move(lignes)}, {"postes", std::move(postes)}};
}

}  // namespace ovrelia

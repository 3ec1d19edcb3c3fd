#include "takeoff/calcul_json.hpp"

namespace ovrelia {

Valeur resultatLigneEnValeur(const ResultatLigne& r) {
  if (r.ok) return Valeur::objet({{"ok", Valeur(true)}, {"quantite", Valeur(r.quantite.toString())}});
  return Valeur::objet({{"ok", Valeur(false)},
                        {"erreur", Valeur(r.erreur)},
                        {"dimension", r.dimension ? Valeur(nomDimension(*r.dimension)) : Valeur()},
                        {"message", Valeur(r.message)}});
}

Valeur resultatPosteEnValeur(const ResultatPoste& r) {
  return Valeur::objet({{"quantite", r.quantite ? Valeur(r.quantite->toString()) : Valeur()},
                        {"origine", r.origine.empty() ? Valeur() : Valeur(r.origine)},
                        {"lignesEnErreur", Valeur::entier(r.lignesEnErreur)}});
}

Valeur calculMetreEnValeur(const CalculMetre& calcul) {
  std::vector<Membre> lignes;
  lignes.reserve(calcul.lignes.size());
  for (const auto& [id, r] : calcul.lignes) lignes.emplace_back(id, resultatLigneEnValeur(r));
  std::vector<Membre> postes;
  postes.reserve(calcul.postes.size());
  for (const auto& [id, r] : calcul.postes) postes.emplace_back(id, resultatPosteEnValeur(r));
  return Valeur::objet({{"lignes", Valeur::objet(std::move(lignes))}, {"postes", Valeur::objet(std::move(postes))}});
}

}  // namespace ovrelia

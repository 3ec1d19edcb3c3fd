#include "api/cache_prix.hpp"

#include "workspace/registre.hpp"

namespace ovrelia {
namespace {

constexpr std::size_t kEntreesGardees = 8;

EntreesChiffrage entreesDe(Espace& e, const std::string& affaire) {
  EntreesChiffrage in;
  in.affaire = affaire;
  in.metre = e.document("metre", affaire);
  in.prix = e.document("prix", affaire);
  in.ressources = e.magasin("ressources").etat()["etat"];
  in.parametres = e.magasin("parametres").etat();
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  in.fiche = fiche ? *fiche : Valeur();
  return in;
}

}  // namespace

CachePrix::Entree& CachePrix::chiffrage(Espace& e, const std::string& affaire) {
  Entree* entree = nullptr;
  for (auto it = entrees_.begin(); it != entrees_.end(); ++it) {
    if ((*it)->affaire == affaire) {
      auto garde = std::move(*it);
      entrees_.erase(it);
      entrees_.push_back(std::move(garde));
      entree = entrees_.back().get();
      break;
    }
  }
  if (!entree) {
    if (entrees_.size() >= kEntreesGardees) entrees_.pop_front();
    entrees_.push_back(std::make_unique<Entree>());
    entree = entrees_.back().get();
    entree->affaire = affaire;
  }
  entree->chiffrage.actualiser(entreesDe(e, affaire));
  return *entree;
}

}  // namespace ovrelia

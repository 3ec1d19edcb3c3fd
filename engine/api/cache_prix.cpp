/*
 * Keeps the pricing of at most eight affaires in most-recently-used order, plus one cache of DQE
 * counts per affaire. chiffrage moves a found entry to the back, or evicts the front when the list
 * is full. It then re-runs actualiser on the workspace's current documents. chiffresDqe compares
 * the stored input documents by identity with memeValeur and goes through chiffrage only when one
 * of the five differs.
 */
#include "api/cache_prix.hpp"

#include "workspace/registre.hpp"

namespace ovrelia {
namespace {

constexpr std::size_t kEntreesGardees = 8;

// Gathers the five pricing inputs from the workspace; an affaire missing from the registry gives a
// null fiche.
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
  // A linear search, since the list never holds more than kEntreesGardees entries.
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
    // The front is the least recently used entry: asking for a ninth affaire drops the one asked
    // for longest ago.
    if (entrees_.size() >= kEntreesGardees) entrees_.pop_front();
    entrees_.push_back(std::make_unique<Entree>());
    entree = entrees_.back().get();
    entree->affaire = affaire;
  }
  // actualiser runs on hits too, so the returned pricing always reflects the current documents;
  // the Chiffrage decides what it must recompute.
  entree->chiffrage.actualiser(entreesDe(e, affaire));
  return *entree;
}

ChiffresDqe CachePrix::chiffresDqe(Espace& e, const std::string& affaire) {
  // Entries of deleted affaires go.
  if (chiffres_.size() > e.registre()["affaires"].nombreDeMembres()) {
    for (auto g = chiffres_.begin(); g != chiffres_.end();) {
      g = affaireDe(e.registre(), g->first) ? std::next(g) : chiffres_.erase(g);
    }
  }
  EntreesChiffrage in = entreesDe(e, affaire);
  auto it = chiffres_.find(affaire);
  if (it != chiffres_.end()) {
    const EntreesChiffrage& d = it->second.documents;
    // All five documents must be the very same values; a change to any of them recomputes the
    // counts.
    if (d.metre.memeValeur(in.metre) && d.prix.memeValeur(in.prix) && d.ressources.memeValeur(in.ressources) &&
        d.parametres.memeValeur(in.parametres) && d.fiche.memeValeur(in.fiche)) {
      return it->second.chiffres;
    }
  }
  const TotauxDqe& t = chiffrage(e, affaire).chiffrage.dqe();
  ChiffresDqe c{t.postes, t.incomplets, t.sansQuantite};
  // The inputs are stored beside the counts so the next call can compare against them.
  chiffres_[affaire] = Chiffres{std::move(in), c};
  return c;
}

}  // namespace ovrelia

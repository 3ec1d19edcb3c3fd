// Priced take-offs of one workspace, with the views last built from each:
// the pricing views are asked for after every change, and most changes leave
// most of an affaire's pricing as it was (see Chiffrage::actualiser).
#pragma once

#include "core/valeur.hpp"
#include "pricing/chiffrage.hpp"
#include "workspace/espace.hpp"
#include "workspace/etape.hpp"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ovrelia {

class CachePrix {
 public:
  struct Entree {
    std::string affaire;
    Chiffrage chiffrage;
    std::map<std::string, std::pair<unsigned long long, Valeur>> vues;
  };

  // The affaire's pricing brought up to date with the workspace's documents.
  Entree& chiffrage(Espace& espace, const std::string& affaire);

  // The DQE counts of an affaire (the affaire list's next steps), kept per
  // affaire while its documents keep their identity: the list asks for every
  // study at once, more affaires than the priced take-offs kept above.
  ChiffresDqe chiffresDqe(Espace& espace, const std::string& affaire);

  // The view `nom` of the entry, built again only when its pricing changed.
  template <class F>
  static Valeur vue(Entree& entree, const std::string& nom, F&& construire) {
    auto it = entree.vues.find(nom);
    if (it != entree.vues.end() && it->second.first == entree.chiffrage.generation()) return it->second.second;
    Valeur v = construire();
    entree.vues[nom] = {entree.chiffrage.generation(), v};
    return v;
  }

 private:
  // Most recently used last; a few affaires at most.
  std::deque<std::unique_ptr<Entree>> entrees_;
  struct Chiffres {
    EntreesChiffrage documents;
    ChiffresDqe chiffres;
  };
  std::map<std::string, Chiffres, std::less<>> chiffres_;
};

}  // namespace ovrelia

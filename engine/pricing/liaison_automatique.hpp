// Automatic linking of the postes still to price to the closest ouvrages of
// the catalogue: up to three candidates per poste, the one proposed, and
// whether the match is sure enough to be ticked at once.
#pragma once

#include "core/valeur.hpp"
#include "pricing/similarite.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace ovrelia {

inline constexpr double kSeuilCandidat = 0.15;
inline constexpr double kSeuilPropose = 0.3;
inline constexpr double kSeuilSur = 0.6;

struct PosteALier {
  std::string id;
  std::string designation;
  std::string unite;
};

struct LiaisonProposee {
  std::string poste;
  std::vector<Score> candidats;  // best first, at most 3, each scoring at least kSeuilCandidat
  std::string propose;           // the best candidate when it scores at least kSeuilPropose, else empty
  bool sur = false;              // proposed, at least kSeuilSur and a compatible unit
};

// Whether a poste needs a dry cost: source `ouvrage` with no ouvrage and no
// own copy, or another source with an empty typed dry cost.
bool posteALier(const Valeur& tarification);

// The catalogue's words prepared once, so that thousands of postes are
// scored without reading every designation again.
class CatalogueLiaison {
 public:
  explicit CatalogueLiaison(const std::vector<Candidat>& ouvrages);
  // `proximites` with the unit penalty, the first n scoring above 0.
  std::vector<Score> proximites(std::string_view designation, std::string_view unite, std::size_t n) const;
  LiaisonProposee proposer(const PosteALier& p) const;

 private:
  struct Mots {
    std::vector<int> connus;  // ids of the words the catalogue knows, sorted
    std::size_t nombre = 0;   // all distinct words, known or not
  };
  struct Prepare {
    std::string id;
    std::string unite;  // normalised code, empty when none
    Mots mots;          // stemmed words
    Mots nombres;       // numbers written in the designation
  };
  Mots motsDe(const std::vector<std::string>& textes, bool apprendre);
  Mots motsConnus(const std::vector<std::string>& textes) const;
  std::vector<Prepare> ouvrages_;
  std::unordered_map<std::string, int> lexique_;
  std::unordered_map<std::string, std::size_t> index_;  // ouvrage id -> place
  std::string uniteDe(std::string_view id) const;
};

std::vector<LiaisonProposee> lierAutomatiquement(const std::vector<PosteALier>& postes,
                                                 const std::vector<Candidat>& ouvrages);

}  // namespace ovrelia

// Designation similarity: proposes ouvrages for a poste and recognises
// resources from the words of their designations.
#pragma once

#include "core/valeur.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct Candidat {
  std::string id;
  std::string designation;
  std::string unite;
};

struct Score {
  std::string id;
  double score = 0;  // a ratio of word counts, never a money amount
};

// The ouvrages of a resources state, in their order, as candidates.
std::vector<Candidat> candidatsOuvrages(const Valeur& ressources);

// Words of at least 3 letters, accents removed, lower case, stop words left out.
std::vector<std::string> motsDesignation(std::string_view texte);

// Jaccard index of the words, x0.4 when both units are known and differ;
// candidates scoring 0 dropped, best first (ties keep their order), the first n.
std::vector<Score> similariteDesignation(std::string_view designation, std::string_view unite,
                                         const std::vector<Candidat>& candidats, std::size_t n = 5);
// The best candidate when it scores at least 0.3.
std::optional<Score> ouvrageLePlusProche(std::string_view designation, std::string_view unite,
                                         const std::vector<Candidat>& ouvrages);

// The same scores as similariteDesignation for many designations against one
// list of candidates, whose words are read once.
class CandidatsPrepares {
 public:
  explicit CandidatsPrepares(const std::vector<Candidat>& candidats);
  std::vector<Score> meilleurs(std::string_view designation, std::string_view unite, std::size_t n) const;

 private:
  struct Prepare {
    std::string id;
    std::string unite;
    std::vector<std::string> mots;  // sorted, each once
  };
  std::vector<Prepare> candidats_;
};

// The stemmed words of `proximite`, and the numbers written in a text (comma read as a point), each once.
std::vector<std::string> motsRacines(std::string_view texte);
std::vector<std::string> nombresDe(std::string_view texte);
// The score of `proximite` from counts: words and numbers of each side, and those in common.
double proximiteDeComptes(std::size_t motsA, std::size_t motsB, std::size_t motsCommuns, std::size_t nombresA,
                          std::size_t nombresB, std::size_t nombresCommuns);
// 0.4 when both units normalise to known, different codes; else 1.
double penaliteUnites(std::string_view a, std::string_view b);
// Refined similarity on stemmed words: mean of Jaccard and overlap, halved when
// both texts hold numbers and share none.
double proximite(std::string_view a, std::string_view b);
std::vector<Score> proximites(std::string_view designation, std::string_view unite,
                              const std::vector<Candidat>& candidats, std::size_t n = 5);

}  // namespace ovrelia

#pragma once
// What the gatekeeper needs to know of a request head it has only peeked at:
// whether it is complete, within bounds, and how long its body says it is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ovrelia::service {

struct AnalyseTete {
  enum class Etat { incomplete, complete, tropDEntetes, tropLongue, invalide };
  Etat etat = Etat::incomplete;
  std::size_t taille = 0;                    // head bytes, blank line included
  std::string methode, chemin;               // from the request line (path without its query)
  std::optional<std::size_t> longueurCorps;  // Content-Length, when given and readable
  bool attendContinue = false;               // Expect: 100-continue: no body before the server answers
};

AnalyseTete analyserTete(std::string_view octets, std::size_t entetesMax, std::size_t tailleMax);

}  // namespace ovrelia::service

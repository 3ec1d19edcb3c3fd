// The affaire cycle: the actions each status offers, where they lead, which
// one is the main action, and what they do to the frozen prices.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

enum class EffetPrix { Aucun, Figer, Liberer };

struct ActionCycle {
  std::string action;
  std::string cible;
  bool principale = false;
  EffetPrix prix = EffetPrix::Aucun;
};

// The actions of a status in display order; none for `terminee` or an unknown status.
std::vector<ActionCycle> actionsDuStatut(std::string_view statut);
// The action when the status offers it, else an empty action name.
ActionCycle actionOfferte(std::string_view statut, std::string_view action);
const char* nomEffetPrix(EffetPrix e);

}  // namespace ovrelia

/*
 * Holds the affaire cycle as one static table of transitions and answers every query by scanning
 * it. actionsDuStatut keeps the rows whose source status matches, in table order, and
 * actionOfferte looks for one action name in that list. Each row also says whether it is the main
 * action and what it does to frozen prices; nomEffetPrix turns that effect into its text name.
 */
#include "workspace/cycle.hpp"

namespace ovrelia {
namespace {

struct Transition {
  const char* de;
  const char* action;
  const char* vers;
  bool principale;
  EffetPrix prix;
};

// Row order is display order. terminee appears only as a target, so it offers no action.
constexpr Transition kTransitions[] = {
    {"brouillon", "remettre", "remise", true, EffetPrix::Figer},
    {"brouillon", "abandonner", "abandonnee", false, EffetPrix::Aucun},
    {"remise", "gagner", "gagnee", true, EffetPrix::Aucun},
    {"remise", "perdre", "perdue", false, EffetPrix::Aucun},
    {"remise", "reprendre", "brouillon", false, EffetPrix::Liberer},
    {"gagnee", "demarrer", "execution", true, EffetPrix::Aucun},
    {"execution", "receptionner", "terminee", true, EffetPrix::Aucun},
    {"perdue", "rouvrir", "brouillon", false, EffetPrix::Liberer},
    // Abandoned before submission: the prices were never frozen.
    {"abandonnee", "rouvrir", "brouillon", false, EffetPrix::Aucun},
};

}  // namespace

std::vector<ActionCycle> actionsDuStatut(std::string_view statut) {
  std::vector<ActionCycle> r;
  for (const Transition& t : kTransitions) {
    if (statut == t.de) r.push_back({t.action, t.vers, t.principale, t.prix});
  }
  return r;
}

ActionCycle actionOfferte(std::string_view statut, std::string_view action) {
  for (ActionCycle& a : actionsDuStatut(statut)) {
    if (a.action == action) return a;
  }
  // An action the status does not offer yields a default ActionCycle: empty name and target, not
  // main, no price effect.
  return {};
}

const char* nomEffetPrix(EffetPrix e) {
  switch (e) {
    case EffetPrix::Figer: return "figer";
    case EffetPrix::Liberer: return "liberer";
    default: return "aucun";
  }
}

}  // namespace ovrelia

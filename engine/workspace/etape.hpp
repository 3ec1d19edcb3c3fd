// The next step of an affaire, shown on the affaire list: what to do next,
// in which section, and how far the quote has come, from the affaire's status
// and the counts of its DQE.
#pragma once

#include "core/valeur.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

// Counts of the DQE: postes, postes without an amount, postes without a quantity.
struct ChiffresDqe {
  long long postes = 0;
  long long incomplets = 0;
  long long sansQuantite = 0;
};

struct EtapeSuivante {
  std::string code;                    // commencer, mesurer, chiffrer, remettre, attendre, executer, close
  std::optional<long long> compte;     // postes the step is about (mesurer, chiffrer)
  std::optional<std::string> section;  // metre, prix, offre, situations
  long long avancement = 0;            // share of postes with an amount, whole percent
};

// Only a study in progress (brouillon) reads its DQE counts.
bool etapeDemandeChiffres(std::string_view statut);
// `chiffres`: none when the affaire has no DQE counts to give.
EtapeSuivante etapeSuivante(std::string_view statut, const std::optional<ChiffresDqe>& chiffres);
// {code, compte, section, avancement}.
Valeur etapeEnValeur(const EtapeSuivante& etape);

}  // namespace ovrelia

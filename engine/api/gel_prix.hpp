// Freezing and freeing an affaire's prices, shared by the pricing operations
// and the affaire cycle. Both write the pricing record outside its undo
// history and empty that history: no undo crosses a freeze or a release.
#pragma once

#include "api/contexte.hpp"

#include <string>

namespace ovrelia {

void figerPrixAffaire(ContexteEspace& x, const std::string& affaire);
void libererPrixAffaire(Espace& e, const std::string& affaire);

}  // namespace ovrelia

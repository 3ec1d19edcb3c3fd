// The French wording of an engine answer's error, from its code and
// parameters through the engine's table (core/messages.hpp).
#pragma once

#include "core/messages.hpp"
#include "core/valeur.hpp"

#include <string>

namespace ovrelia {

inline std::string messageDErreur(const Valeur& erreur) {
  Parametres p;
  erreur["parametres"].pourChaqueMembre(
      [&](const std::string& nom, const Valeur& v) { p.emplace_back(nom, std::string(v.texte())); });
  return formuler(erreur["code"].texte(), p);
}

}  // namespace ovrelia

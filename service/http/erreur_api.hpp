#pragma once
// An answer other than success, carried to the client as {code, champ?}.
#include <optional>
#include <string>

namespace ovrelia::service {

struct ErreurApi {
  int statut;
  std::string code;
  std::optional<std::string> champ;
};

inline ErreurApi demandeInvalide(std::optional<std::string> champ = std::nullopt) {
  return {400, "demande_invalide", std::move(champ)};
}

}  // namespace ovrelia::service

// Reading the arguments of the JSON operations: one set of readers and one
// set of messages for every operation (see core/messages.hpp for the codes).
#pragma once

#include "core/messages.hpp"
#include "core/valeur.hpp"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// A request the engine refuses: a missing or ill-typed argument, an unknown operation.
class ArgumentInvalide : public DonneeInvalide {
 public:
  ArgumentInvalide(const char* code, Parametres parametres = {}) : DonneeInvalide(code, std::move(parametres)) {}
};

// The argument `nom`, present (null included).
const Valeur& champ(const Valeur& args, const char* nom);
// A text argument, required.
std::string texte(const Valeur& args, const char* nom);
// A text argument that may be absent or null.
std::optional<std::string> texteOuRien(const Valeur& args, const char* nom);
// A whole number between -1 000 000 and 1 000 000, required.
long long entier(const Valeur& args, const char* nom);
// A JSON number of at most 9 digits; `defaut` when absent or null, required when none.
std::size_t indexPositif(const Valeur& args, const char* nom, std::optional<std::size_t> defaut = std::nullopt);
// The texts of a list (anything else reads as empty text).
std::vector<std::string> textes(const Valeur& liste);

inline std::optional<std::string_view> vue(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

}  // namespace ovrelia

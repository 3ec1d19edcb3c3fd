#include "api/prix_api.hpp"

namespace ovrelia {

std::optional<Valeur> executerPrix(Espace&, const std::string&, const Valeur&) { return std::nullopt; }

}  // namespace ovrelia

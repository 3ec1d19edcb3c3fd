#include "api/synchro_api.hpp"

namespace ovrelia {

std::optional<Valeur> SynchroApi::executer(const std::string&, const Valeur&) { return std::nullopt; }

}  // namespace ovrelia

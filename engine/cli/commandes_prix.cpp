#include "cli/commandes_prix.hpp"

namespace ovrelia {

bool commandePrix(const std::string&, const std::vector<std::string>&, int&) { return false; }

const char* aidePrix() { return ""; }

}  // namespace ovrelia

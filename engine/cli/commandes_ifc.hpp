// `ovrelia ifc FICHIER`: a building model read, measured and proposed as postes (JSON).
#pragma once

#include <string>
#include <vector>

namespace ovrelia {

bool commandeIfc(const std::string& commande, const std::vector<std::string>& args, int& code);
const char* aideIfc();

}  // namespace ovrelia

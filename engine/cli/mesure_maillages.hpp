// The meshes of a model measured by web-ifc through node, on the script shipped
// with the page (app/scripts/ifc-geometrie.mjs): a child process given the file
// name as an argument (no shell), bounded in time and in output, its JSON checked.
#pragma once

#include "core/valeur.hpp"

#include <optional>
#include <string>

namespace ovrelia {

// The measured quantities ({instance: {volume, …}}), or none with `erreur` set.
std::optional<Valeur> mesurerMaillagesParNode(const std::string& fichier, int secondes, std::string& erreur);

}  // namespace ovrelia

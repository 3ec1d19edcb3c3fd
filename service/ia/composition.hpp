#pragma once
// The AI composition of an ouvrage: the request checked, the instructions and
// catalogue sent, and each proposed line checked before it is returned.
#include <nlohmann/json.hpp>
#include <string>

#include "imports/analyse.hpp"

namespace ovrelia::service {

// Throws ErreurApi 400 demande_invalide for a request outside its bounds, ErreurIA for a provider failure.
nlohmann::json composerOuvrage(const nlohmann::json& demande, Analyseur& analyseur);

// The reply's lines checked against the catalogue sent (`controlerComposition`).
nlohmann::json controlerComposition(const nlohmann::json& lignes, const nlohmann::json& ressources);

}  // namespace ovrelia::service

// Serves the embedded page to the web view under ovrelia://app/.
#pragma once

#include <webkit2/webkit2.h>

#include "ressources/serveur.hpp"

namespace ovrelia::bureau {

// `serveur` must outlive the context.
void enregistrerSchemaPage(WebKitWebContext* contexte, const ServeurRessources& serveur);

}  // namespace ovrelia::bureau

#pragma once
#include "store/connexion.hpp"

namespace ovrelia::service {

// Brings the schema up to the latest version, one transaction per step.
void appliquerMigrations(Connexion& c);

}  // namespace ovrelia::service

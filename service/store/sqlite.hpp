#pragma once
#include <memory>
#include <string>

#include "store/connexion.hpp"

namespace ovrelia::service {

// Creates the file's folder when missing, so that a first start just works.
void preparerFichierSqlite(const std::string& chemin);
std::unique_ptr<Connexion> ouvrirSqlite(const std::string& chemin);

}  // namespace ovrelia::service

/*
 * Declares the factory that opens one PostgreSQL connection from its address.
 */
#pragma once
#include <memory>
#include <string>

#include "store/connexion.hpp"

namespace ovrelia::service {

std::unique_ptr<Connexion> ouvrirPostgres(const std::string& adresse);

}  // namespace ovrelia::service

#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "store/connexion.hpp"

namespace ovrelia::service {

// Creates the file's folder when missing, so that a first start just works.
void preparerFichierSqlite(const std::string& chemin);
// Runs the write-ahead log checkpoints of the base in a thread of their own,
// until the returned object is released. `ecrivain` as below.
std::shared_ptr<void> demarrerPointsDeControle(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain);

// `ecrivain` is shared by every connection of one base: writers of this process
// queue on it in turn instead of polling SQLite's busy lock, whose growing
// sleeps let one writer starve behind the others.
std::unique_ptr<Connexion> ouvrirSqlite(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain);

}  // namespace ovrelia::service

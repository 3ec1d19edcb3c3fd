#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "store/connexion.hpp"
#include "store/journal_sqlite.hpp"

namespace ovrelia::service {

// Creates the file's folder when missing, so that a first start just works.
void preparerFichierSqlite(const std::string& chemin);
// `ecrivain` is shared by every connection of one base: writers of this process
// queue on it in turn instead of polling SQLite's busy lock, whose growing
// sleeps let one writer starve behind the others.
std::unique_ptr<Connexion> ouvrirSqlite(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain,
                                        const ReglagesJournal& reglages = {});

}  // namespace ovrelia::service

// Answers the web view's requests from the embedded table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ressources/table.hpp"

namespace ovrelia::bureau {

struct ReponseRessource {
  std::string chemin;  // the table entry that answered
  std::string octets;
  std::string typeContenu;
  std::optional<std::string> politique;  // only on HTML answers
};

class ServeurRessources {
 public:
  ServeurRessources(const TableRessources& table, std::string politique);

  // A path that is not in the table is tried with ".html" appended, then
  // answered with /index.html so that every address of the page's router
  // opens the application. Throws when the table is unusable.
  ReponseRessource servir(std::string_view chemin) const;

  const EntreeRessource* trouver(std::string_view chemin) const;
  std::string decompresser(const EntreeRessource& entree) const;

 private:
  const TableRessources& table_;
  std::string politique_;
};

// "%20" and friends decoded; a malformed escape is kept as it stands.
std::string decoderChemin(std::string_view chemin);

}  // namespace ovrelia::bureau

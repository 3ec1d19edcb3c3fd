// The table of the page's files packed into the executable, each compressed
// with Brotli. Tables are generated at build time by ovrelia_emballer.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace ovrelia::bureau {

struct EntreeRessource {
  std::string_view chemin;  // "/index.html", "/assets/index-1a2b.js"
  std::size_t debut;        // offset of the compressed bytes in the blob
  std::size_t tailleCompressee;
  std::size_t tailleOriginale;
};

struct TableRessources {
  std::span<const EntreeRessource> entrees;  // sorted by path
  const unsigned char* donnees;
};

// The page built by the front end (app/dist), generated into the build tree.
const TableRessources& ressourcesPage();

}  // namespace ovrelia::bureau

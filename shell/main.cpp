// ovrelia-bureau: the desktop host of the OVRELIA page.
#include <cstring>
#include <iostream>

#include "identite.hpp"
#include "plateforme.hpp"
#include "ressources/politique.hpp"

int main(int argc, char** argv) {
  using namespace ovrelia::bureau;
  // --version anywhere among the arguments prints the product name, version, application id and
  // publisher, then exits 0 without calling executerBureau.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << nomProduit << ' ' << version << '\n' << identifiantApplication << " (" << editeur << ")\n";
      return 0;
    }
  }
  // The policy allows the service origin fixed at build time, plus loopback port 3000 when
  // OVRELIA_SERVICE_DEVELOPPEMENT is nonzero.
  const ConfigurationBureau configuration{
      ressourcesPage(),
      politiqueContenu(OVRELIA_ORIGINE_SERVICE, OVRELIA_SERVICE_DEVELOPPEMENT != 0),
  };
  return executerBureau(argc, argv, configuration);
}

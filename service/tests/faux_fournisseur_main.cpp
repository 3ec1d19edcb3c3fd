// The fake AI provider as a program, for the browser tests: prints its port,
// then serves until stdin closes or a signal ends it.
#include <iostream>
#include <string>

#include "faux_fournisseur.hpp"

int main(int argc, char** argv) {
  std::string cle = argc > 1 ? argv[1] : "cle-secrete-de-test";
  ovrelia::essais::FauxFournisseur f(cle);
  f.automatique(true);
  std::cout << "port " << f.port() << std::endl;
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
  }
  return 0;
}

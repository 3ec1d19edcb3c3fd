#pragma once
#include <optional>
#include <string>

#include "http/appel.hpp"
#include "http/portier.hpp"
#include "ia/configuration_ia.hpp"
#include "imports/service_imports.hpp"

namespace ovrelia::service {

struct Options {
  std::string hote = "127.0.0.1";
  int port = 8787;  // 0: any free port, printed at start
  std::string base = "sqlite:data/ovrelia.db";
  std::optional<std::string> certificat, cle;
  std::size_t fils = 64;
  LimitesConnexions connexions;
  Reglages reglages;
  ConfigurationIA ia;
  ReglagesImports imports;
  bool aide = false;
};

// Throws std::invalid_argument with a message for the user.
Options lireOptions(int argc, char** argv);
extern const char* texteAide;

}  // namespace ovrelia::service

// What each platform back end provides to start the host (Linux: GTK and
// WebKitGTK under linux/).
#pragma once

#include <string>

#include "ressources/table.hpp"

namespace ovrelia::bureau {

struct ConfigurationBureau {
  const TableRessources& page;
  std::string politique;  // content-security policy of the HTML answers
};

// Opens the window `main`, serves the page and runs until the window closes.
// Returns the process exit status.
int executerBureau(int argc, char** argv, const ConfigurationBureau& configuration);

}  // namespace ovrelia::bureau

// Small helpers shared by the host's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ovrelia::bureau::essai {

inline std::string lireFichier(const std::filesystem::path& chemin) {
  std::ifstream entree(chemin, std::ios::binary);
  std::ostringstream tampon;
  tampon << entree.rdbuf();
  return tampon.str();
}

}  // namespace ovrelia::bureau::essai

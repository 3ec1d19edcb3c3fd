// The table of units: canonical codes, their groups, the dimensions a line
// must give for each, and the aliases users type.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

enum class Dimension { Longueur, Largeur, Hauteur };
const char* nomDimension(Dimension d);  // "longueur", "largeur", "hauteur"

struct Unite {
  std::string code;
  std::string groupe;  // longueur, surface, volume, poids, capacite, unite, temps
  std::vector<Dimension> dimensions;
  std::vector<std::string> alias;
};

// The 15 units in display order.
const std::vector<Unite>& tableDesUnites();
// The groups in display order.
const std::vector<std::string>& ordreDesGroupes();

struct UniteNormalisee {
  std::string code;  // canonical code, or the trimmed text when unknown
  bool connue = false;
};

UniteNormalisee normaliserUnite(std::string_view texte);
const Unite* trouverUnite(std::string_view texte);

// The dimensions of a known unit; all three for an unknown or empty one.
const std::vector<Dimension>& dimensionsDeUnite(std::string_view texte);

}  // namespace ovrelia

/*
 * Maps the unit text a user types to a fixed table of units, each with a code, a group, the
 * dimensions a ligne's quantity multiplies and its aliases. Lookups use a hash index, built once,
 * of the normalised form of every code and alias, so "M2." and "m2" find the same entry.
 * normaliserUnite gives the table's code or the trimmed text; dimensionsDeUnite gives the unit's
 * dimensions, or all three for an unknown text.
 */
#include "takeoff/unites.hpp"

#include "core/texte.hpp"

#include <unordered_map>

namespace ovrelia {

const char* nomDimension(Dimension d) {
  switch (d) {
    case Dimension::Longueur: return "longueur";
    case Dimension::Largeur: return "largeur";
    case Dimension::Hauteur: return "hauteur";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

// Built once on first call and never changed, so the Unite pointers the index keeps stay valid for
// the program's life.
const std::vector<Unite>& tableDesUnites() {
  using D = Dimension;
  static const std::vector<Unite> table = {
      {"m", "longueur", {D::Longueur}, {"mètre", "metre", "mètres", "metres"}},
      {"ml", "longueur", {D::Longueur}, {"m.l", "mètre linéaire", "metre lineaire", "mètres linéaires", "lm"}},
      {"m²", "surface", {D::Longueur, D::Largeur}, {"m2", "m^2", "mq", "mètre carré", "metre carre", "sqm"}},
      {"m³", "volume", {D::Longueur, D::Largeur, D::Hauteur}, {"m3", "m^3", "mc", "mètre cube", "metre cube", "cum"}},
      {"kg", "poids", {}, {"kilo", "kilos", "kilogramme", "kgs"}},
      {"t", "poids", {}, {"tonne", "tonnes", "tn"}},
      {"l", "capacite", {}, {"litre", "litres", "lit"}},
      {"u",
       "unite",
       {},
       {"unité", "unite", "unités", "unites", "pce", "pièce", "piece", "pcs", "nb", "nbre", "no", "nr", "each", "ea"}},
      {"ens", "unite", {}, {"ensemble", "set"}},
      {"ff", "unite", {}, {"forfait", "forf", "fft", "f", "ft", "ls", "lump sum"}},
      {"sac", "unite", {}, {"sacs", "bag", "bags"}},
      {"rlx", "unite", {}, {"rl", "rouleau", "rouleaux", "roll", "rolls"}},
      {"h", "temps", {}, {"heure", "heures", "hr", "hrs", "hour"}},
      {"j", "temps", {}, {"jour", "jours", "jr", "jrs", "day"}},
      {"mois", "temps", {}, {"month", "months"}},
  };
  return table;
}

const std::vector<std::string>& ordreDesGroupes() {
  static const std::vector<std::string> groupes = {"longueur", "surface", "volume", "poids",
                                                   "capacite", "unite",   "temps"};
  return groupes;
}

namespace {

// Trimmed, lower-cased, one final point removed, runs of white space made one blank.
std::string cleDeRecherche(std::string_view texte) {
  std::string lower = lowerCase(trimSpaces(texte));
  // Only one final point goes: "m.l." becomes "m.l", which matches that alias.
  if (!lower.empty() && lower.back() == '.') lower.pop_back();
  return blancsReduits(lower);
}

const std::unordered_map<std::string, const Unite*>& indexDesUnites() {
  static const auto index = [] {
    std::unordered_map<std::string, const Unite*> m;
    for (const Unite& u : tableDesUnites()) {
      // emplace keeps the first entry for a key, so a later code or alias with the same normalised
      // form never replaces an earlier unit.
      m.emplace(cleDeRecherche(u.code), &u);
      for (const std::string& a : u.alias) m.emplace(cleDeRecherche(a), &u);
    }
    return m;
  }();
  return index;
}

}  // namespace

const Unite* trouverUnite(std::string_view texte) {
  const auto& index = indexDesUnites();
  auto it = index.find(cleDeRecherche(texte));
  return it == index.end() ? nullptr : it->second;
}

UniteNormalisee normaliserUnite(std::string_view texte) {
  if (const Unite* u = trouverUnite(texte)) return {u->code, true};
  // An unknown text comes back trimmed with false, keeping the user's spelling.
  return {std::string(trimSpaces(texte)), false};
}

const std::vector<Dimension>& dimensionsDeUnite(std::string_view texte) {
  // A static, so that the reference stays valid: calculerMetre keeps pointers to it. An unknown
  // unit such as "xyz" makes its lignes multiply all three dimensions.
  static const std::vector<Dimension> toutes = {Dimension::Longueur, Dimension::Largeur, Dimension::Hauteur};
  const Unite* u = trouverUnite(texte);
  return u ? u->dimensions : toutes;
}

}  // namespace ovrelia

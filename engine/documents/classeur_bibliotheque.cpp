/*
 * Builds the workbook model for one price library found in the resources value. The first sheet
 * lists the resources in ordreRessources order with their price in this library, the first ten
 * characters of the update stamp, and how many ouvrages use each one. When ordreOuvrages is not
 * empty, a second sheet gives each ouvrage's line count and dry cost, computed by
 * debourseComposition using only this library's prices. The helpers feuille, texte and nombre
 * append header and cell records to a ModeleClasseur, and numeric cells carry their value as text.
 */
#include "documents/classeur_bibliotheque.hpp"

#include "core/calc_error.hpp"
#include "core/nombres.hpp"
#include "pricing/commun.hpp"
#include "pricing/debourse.hpp"
#include "pricing/ressources.hpp"

#include <map>

namespace ovrelia {
namespace {

constexpr std::uint32_t kFondEnTete = 0xFF1B365D;

// Any other nature, including an empty one, is labelled as material.
const char* libelleNature(std::string_view nature) {
  if (nature == "main_oeuvre") return "Main-d'œuvre";
  if (nature == "materiel") return "Matériel";
  if (nature == "sous_traitance") return "Sous-traitance";
  return "Matériau";
}

// A sheet with its header row: bold white on the dark fill, panes frozen below it.
ModeleClasseur feuille(std::string nom, const std::vector<std::pair<std::string, double>>& colonnes) {
  ModeleClasseur m;
  m.nomFeuille = std::move(nom);
  m.lignesFigees = 1;
  m.ligneEnTete = 0;
  FormatCellule enTete;
  enTete.gras = true;
  enTete.couleur = 0xFFFFFFFF;
  enTete.fond = kFondEnTete;
  for (std::size_t c = 0; c < colonnes.size(); ++c) {
    // Columns carry only their width; the titles go in row 0 with the header format.
    m.colonnes.push_back({colonnes[c].second, "", false});
    m.cellules.push_back({0, static_cast<int>(c), GenreCellule::texte, colonnes[c].first, "", enTete});
  }
  return m;
}

void texte(ModeleClasseur& m, int ligne, int colonne, std::string_view t) {
  m.cellules.push_back({ligne, colonne, GenreCellule::texte, std::string(t), "", {}});
}

void nombre(ModeleClasseur& m, int ligne, int colonne, const std::string& valeur) {
  m.cellules.push_back({ligne, colonne, GenreCellule::nombre, "", valeur, {}});
}

}  // namespace

// A pending dash is written only before the next kept character and only once something is kept,
// so leading and trailing separator runs vanish; non-ASCII bytes count as separators.
std::string nomFichierBibliotheque(std::string_view nom, std::string_view devise) {
  std::string base;
  bool tiret = false;
  for (char c : nom.empty() ? std::string_view("bibliotheque") : nom) {
    char x = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if ((x >= 'a' && x <= 'z') || (x >= '0' && x <= '9')) {
      if (tiret && !base.empty()) base += '-';
      tiret = false;
      base += x;
    } else {
      tiret = true;
    }
  }
  if (base.empty()) base = "prix";
  std::string d;
  for (char c : devise) d += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return "ovrelia-" + base + "-" + d + ".xlsx";
}

ClasseurBibliotheque classeurBibliotheque(const Valeur& ressources, std::string_view id) {
  const Valeur* b = ressources["bibliotheques"].trouver(id);
  if (!b) throw CalcError("bibliotheque.inconnue", {{"id", std::string(id)}});
  std::string devise(texteDe(*b, "devise"));
  if (devise.empty()) devise = kDeviseBibliothequeParDefaut;
  const Valeur& prix = (*b)["prix"];

  // Ouvrages using each resource, each ouvrage counted once.
  std::map<std::string, int, std::less<>> utilisations;
  for (const Valeur& oid : ressources["ordreOuvrages"].elements()) {
    std::map<std::string_view, bool> vues;
    for (const Valeur& l : ressources["ouvrages"][oid.texte()]["lignes"].elements()) {
      std::string_view r = texteDe(l, "ressourceId");
      if (!r.empty() && !vues[r]) {
        vues[r] = true;
        ++utilisations[std::string(r)];
      }
    }
  }

  ClasseurBibliotheque c;
  c.nomFichier = nomFichierBibliotheque(texteDe(*b, "nom"), devise);
  ModeleClasseur r = feuille("Bibliothèque de prix", {{"Code", 14},
                                                      {"Désignation", 42},
                                                      {"Famille", 24},
                                                      {"Nature", 16},
                                                      {"Unité", 10},
                                                      {"Prix HT (" + devise + ")", 18},
                                                      {"Dernière MAJ", 16},
                                                      {"Ouvrages liés", 14}});
  // Data rows start at 1 because row 0 holds the titles.
  int ligne = 1;
  for (const Valeur& rid : ressources["ordreRessources"].elements()) {
    const Valeur* res = ressources["ressources"].trouver(rid.texte());
    // Ids with no resource entry are skipped, so no blank row appears.
    if (!res) continue;
    texte(r, ligne, 0, texteDe(*res, "code"));
    texte(r, ligne, 1, texteDe(*res, "designation"));
    texte(r, ligne, 2, texteDe(*res, "famille"));
    texte(r, ligne, 3, libelleNature(texteDe(*res, "nature")));
    texte(r, ligne, 4, texteDe(*res, "unite"));
    const Valeur* entree = prix.trouver(rid.texte());
    // A missing or unreadable price gives an empty text cell, not a zero.
    auto valeur = entree ? lireDecimalOuRien(texteNombre((*entree)["valeur"])) : std::nullopt;
    if (valeur) nombre(r, ligne, 5, valeur->toString());
    else texte(r, ligne, 5, "");
    std::string_view maj = entree ? texteDe(*entree, "majLe") : std::string_view();
    // Keeps at most the first ten characters of majLe, enough for a YYYY-MM-DD prefix.
    texte(r, ligne, 6, maj.substr(0, std::min<std::size_t>(10, maj.size())));
    auto u = utilisations.find(rid.texte());
    // Resources that no ouvrage uses show 0.
    nombre(r, ligne, 7, std::to_string(u == utilisations.end() ? 0 : u->second));
    ++ligne;
  }
  c.feuilles.push_back(std::move(r));

  // With no ouvrages, the workbook has the resource sheet alone.
  if (ressources["ordreOuvrages"].elements().empty()) return c;
  ModeleClasseur o = feuille("Ouvrages (Sous-détails)", {{"Code", 14},
                                                         {"Désignation de l'ouvrage", 48},
                                                         {"Unité", 10},
                                                         {"Nb intrants", 13},
                                                         {"Déboursé Sec HT (" + devise + ")", 24}});
  ligne = 1;
  // One buffer is reused for every ouvrage and cleared before each one.
  std::vector<LigneACouter> aCouter;
  for (const Valeur& oid : ressources["ordreOuvrages"].elements()) {
    const Valeur* ouv = ressources["ouvrages"].trouver(oid.texte());
    if (!ouv) continue;
    aCouter.clear();
    for (const Valeur& l : (*ouv)["lignes"].elements()) {
      std::string_view r = texteDe(l, "ressourceId");
      const Valeur* entree = r.empty() ? nullptr : prix.trouver(r);
      // A line without a resource id is still included, with its flag false; a resource this
      // library does not price gives an empty price.
      aCouter.push_back({texteNombre(l["quantite"]), texteNombre(l["perte"]),
                         entree ? lireDecimalOuRien(texteNombre((*entree)["valeur"])) : std::nullopt, !r.empty()});
    }
    texte(o, ligne, 0, texteDe(*ouv, "code"));
    texte(o, ligne, 1, texteDe(*ouv, "designation"));
    texte(o, ligne, 2, texteDe(*ouv, "unite"));
    // Counts every line, including those without a resource.
    nombre(o, ligne, 3, std::to_string(aCouter.size()));
    // The total is always rounded to 2 decimals, whatever the currency.
    nombre(o, ligne, 4, arrondirDecimales(debourseComposition(aCouter).total, 2).toString());
    ++ligne;
  }
  c.feuilles.push_back(std::move(o));
  return c;
}

}  // namespace ovrelia

/*
 * Implements the `ifc` command of the tool. It reads one building-model file whole into memory
 * and, unless `--sans-maillage` is given, measures its element meshes with
 * mesurerMaillagesParNode. It adds those measured quantities to the model, takes the proposed
 * postes from proposerIfc and prints schema, project, storeys, element counts and postes as one
 * JSON object on standard output. Usage and read errors print on standard error and give exit code
 * 2, a model the reader rejects with ErreurIfc gives 1, and success gives 0. posteEnSortie shapes
 * each proposed poste, and commandeIfc with aideIfc is what the file exposes.
 */
#include "cli/commandes_ifc.hpp"

#include "cli/mesure_maillages.hpp"
#include "imports/ifc/proposition.hpp"

#include <fstream>
#include <iostream>

namespace ovrelia {

namespace {

// 1 << 30 bytes, that is 1 GiB. A larger file is refused before any byte is read, and the message
// gives its size in whole megabytes (taille >> 20, so 1.5 GiB reads as 1536 Mo).
constexpr std::size_t kTailleMaquetteMax = std::size_t{1} << 30;
// Handed to mesurerMaillagesParNode as its limit for the whole mesh measurement.
constexpr int kSecondesGeometrie = 300;

// Exit code 2 marks an argument or read problem, kept apart from 1 for a model the reader rejects.
int refus(const std::string& message) {
  std::cerr << "ovrelia : " << message << "\n";
  return 2;
}

Valeur posteEnSortie(const PosteIfc& p) {
  std::vector<Valeur> lignes, alertes;
  for (const LigneIfc& l : p.lignes) {
    // Optional fields become JSON null when absent. Quantities cross as text from toString, not as
    // JSON numbers, and `calcul` is given only for lines that have geometry.
    lignes.push_back(Valeur::objet({{"element", l.designation},
                                    {"globalId", l.globalId},
                                    {"etage", l.etage ? Valeur(*l.etage) : Valeur()},
                                    {"quantite", l.quantite ? Valeur(l.quantite->toString()) : Valeur()},
                                    {"calcul", l.geometrie ? Valeur(l.calcul) : Valeur()}}));
  }
  for (const std::string& a : p.alertes) alertes.emplace_back(a);
  // Where the quantity came from: the exported set's quantity, the exact profile, the mesh.
  std::vector<Valeur> calculs;
  // Lists "profil" then "maillage" in this fixed order, each at most once and only when some
  // geometric line used it. The break stops at the first match, so lines computed as maillage,
  // profil, maillage give ["profil", "maillage"].
  for (const char* c : {"profil", "maillage"})
    for (const LigneIfc& l : p.lignes)
      if (l.geometrie && l.calcul == c) {
        calculs.emplace_back(c);
        break;
      }
  return Valeur::objet({{"designation", designationPosteIfc(p, textesIfcParDefaut())},
                        {"lot", p.lot},
                        {"ouvrage", p.ouvrage},
                        {"unite", p.unite},
                        {"quantite", p.quantite.toString()},
                        {"source", p.source ? Valeur(*p.source) : Valeur()},
                        {"geometrie", Valeur::tableau(std::move(calculs))},
                        {"alertes", Valeur::tableau(std::move(alertes))},
                        {"retenuParDefaut", p.retenuParDefaut},
                        {"lignes", Valeur::tableau(std::move(lignes))}});
}

// `--sans-maillage` may stand anywhere. Every other argument counts as a file, and exactly one is
// required.
int commandeLireIfc(const std::vector<std::string>& args) {
  bool sansMaillage = false;
  std::vector<std::string> fichiers;
  for (const std::string& a : args) {
    if (a == "--sans-maillage") {
      sansMaillage = true;
    } else {
      fichiers.push_back(a);
    }
  }
  if (fichiers.size() != 1) return refus("ifc attend FICHIER");
  const std::string& chemin = fichiers[0];
  // Opened at the end (ios::ate) so that tellg gives the size. The later seekg(0) rewinds before
  // the single read.
  std::ifstream f(chemin, std::ios::binary | std::ios::ate);
  if (!f) return refus("impossible de lire " + chemin);
  const auto taille = static_cast<std::size_t>(f.tellg());
  if (taille > kTailleMaquetteMax)
    return refus(chemin + " : " + formuler("ifc.tropVolumineux", {{"detail", std::to_string(taille >> 20) + " Mo"}}));
  std::string octets(taille, '\0');
  f.seekg(0);
  f.read(octets.data(), static_cast<std::streamsize>(taille));
  // A short or failed read leaves the stream failed and is refused like an unopenable file.
  if (!f) return refus("impossible de lire " + chemin);
  // Only ErreurIfc is turned into exit code 1 here; any other exception leaves the function.
  try {
    ModeleIfc modele = lireModeleIfc(std::move(octets));
    std::map<std::uint64_t, QuantitesGeometriques> maillages;
    std::string geometrie = "ok", erreur;
    // With `--sans-maillage` the map stays empty and "geometrie" is printed as null. When
    // measuring fails, the command goes on with an empty map, prints "echec" and warns on standard
    // error, so exported quantities and profiles are still proposed.
    if (!sansMaillage) {
      if (const auto v = mesurerMaillagesParNode(chemin, kSecondesGeometrie, erreur)) {
        maillages = maillagesDepuisValeur(*v);
      } else {
        geometrie = "echec";
        std::cerr << "ovrelia : " << chemin << " : " << erreur << " ; quantités exportées et profils seuls\n";
      }
    }
    // Called even with an empty map, so the model goes through the same step on every path.
    ajouterQuantitesGeometriques(modele, maillages);
    const PropositionIfc p = proposerIfc(modele);
    std::vector<Valeur> etages, postes;
    for (const EtageIfc& e : modele.etages)
      etages.push_back(
          Valeur::objet({{"nom", e.nom}, {"elevation", e.elevation ? Valeur(e.elevation->toString()) : Valeur()}}));
    for (const PosteIfc& x : p.postes) postes.push_back(posteEnSortie(x));
    std::cout << Valeur::objet({{"schema", p.schema},
                                {"projet", p.projet},
                                {"etages", Valeur::tableau(std::move(etages))},
                                {"elementsLus", Valeur::entier(p.elementsLus)},
                                {"elementsDecomposes", Valeur::entier(p.elementsDecomposes)},
                                {"elementsReperes", Valeur::entier(p.elementsReperes)},
                                {"geometrie", sansMaillage ? Valeur() : Valeur(geometrie)},
                                {"postes", Valeur::tableau(std::move(postes))}})
                     .enJson()
              << "\n";
    return 0;
  } catch (const ErreurIfc& e) {
    std::cerr << "ovrelia : " << chemin << " : " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

// Any other command returns false and leaves `code` untouched.
bool commandeIfc(const std::string& commande, const std::vector<std::string>& args, int& code) {
  if (commande != "ifc") return false;
  code = commandeLireIfc(args);
  return true;
}

const char* aideIfc() {
  return "ovrelia ifc FICHIER [--sans-maillage]        a building model (IFC) read: schema, project, storeys,\n"
         "                                             elements read and left out, the proposed postes (JSON)\n";
}

}  // namespace ovrelia

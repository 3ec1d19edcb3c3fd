#include "cli/commandes_imports.hpp"

#include "core/messages.hpp"
#include "imports/assemblage.hpp"
#include "imports/format.hpp"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace ovrelia {

namespace {

// Bills larger than this are not bills.
constexpr std::size_t kTailleFichierMax = 256u << 20;

int refus(const std::string& message) {
  std::cerr << "ovrelia : " << message << "\n";
  return 2;
}

bool lireOctets(const std::string& chemin, std::string& octets, std::string& erreur) {
  std::ifstream f(chemin, std::ios::binary | std::ios::ate);
  if (!f) {
    erreur = "impossible de lire " + chemin;
    return false;
  }
  const auto taille = static_cast<std::size_t>(f.tellg());
  if (taille > kTailleFichierMax) {
    erreur = chemin + " : fichier trop volumineux pour un bordereau";
    return false;
  }
  octets.resize(taille);
  f.seekg(0);
  f.read(octets.data(), static_cast<std::streamsize>(taille));
  return static_cast<bool>(f);
}

int commandeLire(const std::vector<std::string>& args) {
  if (args.size() != 1) return refus("lire attend FICHIER");
  std::string octets, erreur;
  if (!lireOctets(args[0], octets, erreur)) return refus(erreur);
  try {
    std::cout << documentEnJson(lireDocument(octets)) << "\n";
    return 0;
  } catch (const DonneeInvalide& e) {
    return refus(args[0] + " : " + e.what());
  }
}

// The rules analysis and the proposal assembled from it, with the measurement
// lines each poste's quantity formula expands into.
int commandeAnalyser(const std::vector<std::string>& args) {
  if (args.size() != 1) return refus("analyser attend FICHIER");
  std::string octets, erreur;
  if (!lireOctets(args[0], octets, erreur)) return refus(erreur);
  try {
    const DocumentLu document = lireDocument(octets);
    if (document.format == FormatFichier::Pdf) return refus(args[0] + " : " + formuler("import.reglesSansPdf"));
    const auto regles = analyseurRegles();
    const Analyse analyse = analyserGrille(document, *regles);
    const Proposition proposition = assembler(document, analyse);
    std::vector<Membre> developpements;
    for (const ElementImport& e : proposition.elements)
      if (e.type == "poste" && e.formuleQuantite && e.quantite)
        if (const auto lignes = developperFormule(*e.formuleQuantite, e.unite, *e.quantite))
          developpements.emplace_back(e.id, lignesDeveloppeesEnValeur(*lignes));
    std::cout << Valeur::objet({{"analyse", analyseEnValeur(analyse)},
                                {"proposition", propositionEnValeur(proposition)},
                                {"developpements", Valeur::objet(std::move(developpements))}})
                     .enJson()
              << "\n";
    return 0;
  } catch (const DonneeInvalide& e) {
    return refus(args[0] + " : " + e.what());
  }
}

}  // namespace

bool commandeImports(const std::string& commande, const std::vector<std::string>& args, int& code) {
  if (commande == "lire") {
    code = commandeLire(args);
    return true;
  }
  if (commande == "analyser") {
    code = commandeAnalyser(args);
    return true;
  }
  return false;
}

const char* aideImports() {
  return R"(
Imports (bordereaux du client : XLSX, DOCX) :
  ovrelia lire FICHIER                           le document lu en JSON (format, feuilles, lignes, cellules)
  ovrelia analyser FICHIER                       l'analyse par règles (lignes classées) et la proposition
                                                 d'import (éléments, alertes, sous-totaux, total du document)
)";
}

}  // namespace ovrelia

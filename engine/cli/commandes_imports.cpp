/*
 * Implements the import commands `lire`, `analyser` and `manuel`, each reading one client bill
 * file whole and printing a JSON result on standard output. lireOctets is their common reader and
 * bounds the file at 256 MiB. `lire` prints the document as read. `analyser` goes on to run the
 * rules analysis, assembles a proposal and expands quantity formulas. `manuel` picks a sheet,
 * takes its detected or given column mapping, classifies rows and builds a take-off. A
 * DonneeInvalide thrown by the readers becomes exit code 2 with the file name, like any usage
 * error. commandeImports dispatches by command name.
 */
#include "cli/commandes_imports.hpp"

#include "core/messages.hpp"
#include "imports/assemblage.hpp"
#include "imports/format.hpp"
#include "imports/manuel.hpp"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace ovrelia {

namespace {

// Bills larger than this are not bills.
constexpr std::size_t kTailleFichierMax = 256u << 20;

// Both usage errors and unreadable data end with exit code 2.
int refus(const std::string& message) {
  std::cerr << "ovrelia : " << message << "\n";
  return 2;
}

// Opened at the end so that tellg gives the size, checked against the bound, then read in one
// block. The result is the stream's state after that read.
bool lireOctets(const std::string& chemin, std::string& octets, std::string& erreur) {
  std::ifstream f(chemin, std::ios::binary | std::ios::ate);
  if (!f) {
    erreur = "impossible de lire " + chemin;
    return false;
  }
  const auto taille = static_cast<std::size_t>(f.tellg());
  // 256u << 20 is 268,435,456 bytes.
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
  // Exactly one argument, the file.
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
    // A PDF is refused here with exit code 2: the rules analysis is only run on other formats.
    if (document.format == FormatFichier::Pdf) return refus(args[0] + " : " + formuler("import.reglesSansPdf"));
    const auto regles = analyseurRegles();
    const Analyse analyse = analyserGrille(document, *regles);
    const Proposition proposition = assembler(document, analyse);
    std::vector<Membre> developpements;
    // Only postes with both a quantity formula and a quantity are expanded. When developperFormule
    // gives nothing, the poste simply has no entry, and entries are keyed by the element's id.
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

// The manual assistant on the first sheet with a recognised header (else the
// first): the mapping (detected, or the given column letters, an empty letter
// for none), the classified rows and the take-off they give.
int commandeManuel(const std::vector<std::string>& args) {
  std::optional<std::string> colonnes;
  std::vector<std::string> positionnels;
  // `--colonnes` consumes the next argument; every other argument is positional, and exactly one
  // positional is required.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--colonnes") {
      if (i + 1 >= args.size()) return refus("--colonnes attend CODE,DESIGNATION,UNITE,QUANTITE");
      colonnes = args[++i];
    } else {
      positionnels.push_back(args[i]);
    }
  }
  if (positionnels.size() != 1) return refus("manuel attend FICHIER [--colonnes CODE,DESIGNATION,UNITE,QUANTITE]");
  std::string octets, erreur;
  if (!lireOctets(positionnels[0], octets, erreur)) return refus(erreur);
  try {
    const std::vector<FeuilleAssistant> feuilles = lireClasseurAssistant(octets);
    std::size_t choisie = 0;
    // The first sheet whose header detection gives a row index of 0 or more. When none does,
    // choisie stays 0 and the first sheet is used.
    for (std::size_t i = 0; i < feuilles.size(); ++i)
      if (detecterEntete(feuilles[i].lignes).ligne >= 0) {
        choisie = i;
        break;
      }
    const FeuilleAssistant& f = feuilles[choisie];
    // The detected mapping is the starting point that `--colonnes` then overrides field by field.
    Correspondance c = detecterEntete(f.lignes);
    if (colonnes) {
      // Pointers to the four fields in the option's order: CODE, DESIGNATION, UNITE, QUANTITE.
      std::vector<std::optional<int>*> champs = {&c.code, &c.designation, &c.unite, &c.quantite};
      std::vector<std::string> lettres;
      std::stringstream flux(*colonnes);
      // Missing trailing pieces count as empty. For example, "A,,C" sets code to column A, clears
      // the designation, sets unite to C and clears the quantity.
      for (std::string l; std::getline(flux, l, ',');) lettres.push_back(l);
      // More than four pieces is an error rather than being ignored.
      if (lettres.size() > 4) return refus("--colonnes attend au plus quatre lettres de colonne");
      for (std::size_t i = 0; i < champs.size(); ++i) {
        const std::string l = i < lettres.size() ? lettres[i] : "";
        // An empty letter clears the field even if detection had found one.
        if (l.empty()) {
          champs[i]->reset();
          continue;
        }
        // indexColonne gives nothing for a text it cannot read as a column letter.
        const auto index = indexColonne(l);
        if (!index) return refus("lettre de colonne invalide : " + l);
        *champs[i] = *index;
      }
    }
    const std::vector<RangeeAssistant> rangees = classerLignes(f.lignes, c);
    int n = 0;
    // Merged into an empty take-off in Replace mode. The ids "n1", "n2"… come from a counter
    // captured by reference, so every run on the same file gives the same ids.
    const Valeur metre =
        fusionnerRangees(metreVide(), rangees, ModeImport::Remplacer, [&n] { return "n" + std::to_string(++n); });
    std::vector<Valeur> arbre;
    // sommaire flattens the take-off into lines with their depth; the four fields are copied from
    // each line's node.
    for (const LigneSommaire& l : sommaire(metre))
      arbre.push_back(Valeur::objet({{"type", l.type},
                                     {"profondeur", Valeur::entier(l.profondeur)},
                                     {"code", (*l.noeud)["code"]},
                                     {"designation", (*l.noeud)["designation"]},
                                     {"unite", (*l.noeud)["unite"]},
                                     {"quantiteSaisie", (*l.noeud)["quantiteSaisie"]}}));
    std::cout << Valeur::objet({{"feuille", f.nom},
                                {"correspondance", correspondanceEnValeur(c)},
                                {"rangees", rangeesEnValeur(rangees)},
                                {"metre", Valeur::tableau(std::move(arbre))}})
                     .enJson()
              << "\n";
    return 0;
  } catch (const DonneeInvalide& e) {
    return refus(positionnels[0] + " : " + e.what());
  }
}

}  // namespace

// Any other command returns false and leaves `code` untouched.
bool commandeImports(const std::string& commande, const std::vector<std::string>& args, int& code) {
  if (commande == "lire") {
    code = commandeLire(args);
    return true;
  }
  if (commande == "manuel") {
    code = commandeManuel(args);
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
  ovrelia manuel FICHIER [--colonnes CODE,DESIGNATION,UNITE,QUANTITE]
                                                 l'assistant manuel : en-tête et colonnes (détectés, ou les
                                                 lettres données), lignes classées et métré obtenu
)";
}

}  // namespace ovrelia

// `ovrelia`: the engine's command-line tool for scripts and checks.
#include "api/espace_api.hpp"
#include "cli/commandes_ifc.hpp"
#include "cli/commandes_imports.hpp"
#include "cli/commandes_plans.hpp"
#include "cli/commandes_prix.hpp"
#include "cli/erreurs.hpp"
#include "cli/stockage_fichier.hpp"
#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/nombres.hpp"
#include "core/valeur.hpp"
#include "core/vecteurs_decimaux.hpp"
#include "documents/en_lettres.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/quantites.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ovrelia;

// Help text printed by main, followed by the help lines of the pricing, import, IFC and plan
// command groups.
constexpr const char* kAide = R"(ovrelia 0.1.0 — outil en ligne de commande du moteur OVRELIA

Usage :
  ovrelia formule TEXTE                          valeur exacte d'une formule de métré
  ovrelia mots N [--langue fr|en]                un entier positif en lettres
  ovrelia montant MONTANT DEVISE DECIMALES LANGUE
                                                 la phrase « Arrêté le présent devis… »
  ovrelia arrondi VALEUR PAS SENS                arrondi au pas (SENS : proche | superieur)
  ovrelia metre FICHIER.json                     quantités des lignes et des postes d'un métré
  ovrelia vecteurs FICHIER.tsv                   rejoue un fichier de vecteurs décimaux
                                                 (colonnes op a b digits rounding ...)
  ovrelia espace FICHIER OPERATION [ARGUMENTS]   applique une opération de l'espace de travail
                                                 à un fichier d'espace (clé -> valeur stockée)
  ovrelia espace FICHIER --script OPS.json       applique une liste [[operation, arguments], ...]
        options : --maintenant AAAA-MM-JJTHH:MM:SS.mmmZ (horloge fixe, +1 ms par lecture)
                  --ids PREFIXE (identifiants PREFIXE-1, PREFIXE-2... au lieu d'UUID)
                  --corps FICHIER (les octets du fichier joints à l'opération : un bordereau importé)
  ovrelia --help                                 cette aide

Codes de sortie : 0 succès, 1 erreur de calcul ou saisie invalide, 2 fichier ou usage invalide.
)";

// Writes the message to stderr and returns 2, the exit code for file or usage errors, so callers
// can simply `return usage(...)`.
int usage(const std::string& message) {
  std::cerr << "ovrelia : " << message << "\n(ovrelia --help pour l'aide)\n";
  return 2;
}

// When nombreSaisi yields no value the text is rejected with a CalcError, which main turns into
// exit code 1 instead of the usage code 2.
Decimal nombreRequis(const std::string& texte) {
  auto n = nombreSaisi(texte);
  if (!n) throw CalcError("nombre.decimalVide", {});
  return *n;
}

// Needs exactly one argument, so a formula containing spaces must be quoted as a single shell
// argument.
int commandeFormule(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage("formule attend un texte");
  std::cout << evaluerFormule(args[0]).toString() << "\n";
  return 0;
}

// `--langue` may come before or after the number and the last one given wins. For example, `mots
// 12 --langue en` leaves positionnels = {"12"} and langue = "en".
int commandeMots(const std::vector<std::string>& args) {
  std::string langue = "fr";
  std::vector<std::string> positionnels;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--langue") {
      if (i + 1 >= args.size()) return usage("--langue attend fr ou en");
      langue = args[++i];
    } else {
      positionnels.push_back(args[i]);
    }
  }
  // Zero or several positional arguments are a usage error (code 2).
  if (positionnels.size() != 1) return usage("mots attend un nombre");
  std::cout << enLettres(nombreRequis(positionnels[0]), langue) << "\n";
  return 0;
}

int commandeMontant(const std::vector<std::string>& args) {
  if (args.size() != 4) return usage("montant attend MONTANT DEVISE DECIMALES LANGUE");
  Decimal decimales = nombreRequis(args[2]);
  // DECIMALES must be a whole number from 0 to 30. Checking it here rejects "2.5" or "-1" with a
  // CalcError before std::stoi, which would otherwise read "2.5" as 2 without complaint.
  if (decimales.isNegative() || !decimales.isInteger() || decimales > Decimal(30)) {
    throw CalcError("nombre.decimalesInvalides", {{"valeur", args[2]}});
  }
  auto phrase = montantEnLettres(nombreRequis(args[0]), args[1], std::stoi(decimales.toString()), args[3]);
  // montantEnLettres returns an optional; when it is empty nothing is printed and the exit code is
  // still 0.
  if (phrase) std::cout << *phrase << "\n";
  return 0;
}

int commandeArrondi(const std::vector<std::string>& args) {
  if (args.size() != 3) return usage("arrondi attend VALEUR PAS SENS");
  // The step is parsed first, so an invalid PAS raises a CalcError before rounding starts. It is
  // then passed on as its canonical text together with the direction SENS.
  Decimal pas = nombreRequis(args[1]);
  std::cout << arrondirAuPas(nombreRequis(args[0]), {pas.toString(), args[2]}).toString() << "\n";
  return 0;
}

// Reads the whole file in binary mode, with no newline translation. Returns false only when the
// file cannot be opened, and `contenu` is then left untouched.
bool lireFichier(const std::string& chemin, std::string& contenu) {
  std::ifstream in(chemin, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  contenu = ss.str();
  return true;
}

// Reading, JSON parsing and verifyMetre failures all end with code 2. A CalcError raised during
// the calculation reaches main and gives code 1.
int commandeMetre(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage("metre attend un fichier JSON");
  std::string contenu;
  if (!lireFichier(args[0], contenu)) return usage("impossible de lire " + args[0]);
  Valeur metre;
  try {
    metre = Valeur::depuisJson(contenu);
  } catch (const ErreurJson& e) {
    return usage(args[0] + " n'est pas un fichier JSON valide (" + e.what() + ")");
  }
  try {
    verifierMetre(metre);
  } catch (const std::invalid_argument& e) {
    return usage(args[0] + " : " + e.what());
  }
  std::cout << calculMetreEnJson(calculerMetre(metre)) << "\n";
  return 0;
}

// Splits on tabs, drops every '\r' so CRLF files work, and keeps empty fields. The result always
// has at least one element: "a\t\tb\r" gives {"a", "", "b"}.
std::vector<std::string> colonnes(const std::string& ligne) {
  std::vector<std::string> out;
  std::string courant;
  for (char c : ligne) {
    if (c == '\t') {
      out.push_back(courant);
      courant.clear();
    } else if (c != '\r') {
      courant.push_back(c);
    }
  }
  out.push_back(courant);
  return out;
}

int commandeVecteurs(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage("vecteurs attend un fichier TSV");
  std::ifstream in(args[0]);
  if (!in) return usage("impossible de lire " + args[0]);
  std::string ligne;
  // The first line is treated as the header and is skipped whatever it contains.
  bool entete = true;
  while (std::getline(in, ligne)) {
    if (entete) {
      entete = false;
      continue;
    }
    // Blank lines are skipped and produce no output line.
    if (ligne.empty()) continue;
    auto c = colonnes(ligne);
    // Pads the row with empty strings up to five columns so that c[4] exists. Columns beyond the
    // fifth are ignored.
    c.resize(std::max<std::size_t>(c.size(), 5));
    std::cout << executerVecteurDecimal(c[0], c[1], c[2], c[3], c[4]) << "\n";
  }
  return 0;
}

// Parses the fixed clock of --maintenant and returns a clock that moves one
// millisecond per reading, so that scripted runs are reproducible.
std::function<std::string()> horlogeFixe(const std::string& depart) {
  // Only the time of day advances. The date fields are printed exactly as parsed, so 23:59:59.999Z
  // is followed by 00:00:00.000Z on the same date.
  int y, mo, d, h, mi, s, ms;
  // All seven fields must be read. Their ranges are not checked, and a mismatch becomes a usage
  // error in commandeEspace.
  if (std::sscanf(depart.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &y, &mo, &d, &h, &mi, &s, &ms) != 7) {
    throw std::invalid_argument("--maintenant attend AAAA-MM-JJTHH:MM:SS.mmmZ");
  }
  // The counter holds milliseconds since midnight. It sits behind a shared_ptr so that every copy
  // of the returned function advances the same clock.
  auto compteur = std::make_shared<long long>(((h * 60LL + mi) * 60 + s) * 1000 + ms);
  return [=] {
    long long t = (*compteur)++;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ", y, mo, d, (t / 3600000) % 24,
                  (t / 60000) % 60, (t / 1000) % 60, t % 1000);
    return std::string(buf);
  };
}

// The ports start with the real clock, random UUIDs and a stderr journal, and the options below
// replace them.
int commandeEspace(std::vector<std::string> args) {
  Ports ports;
  ports.maintenant = horodatageUtc;
  ports.nouvelId = uuidAleatoire;
  ports.journal = [](const std::string& m) { std::cerr << "ovrelia : " << m << "\n"; };
  std::optional<std::string> script;
  std::shared_ptr<const std::string> corps;
  std::vector<std::string> positionnels;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Every option that takes a value must be followed by another argument, otherwise the command
    // stops with code 2.
    if ((args[i] == "--script" || args[i] == "--maintenant" || args[i] == "--ids" || args[i] == "--corps") &&
        i + 1 >= args.size()) {
      return usage(args[i] + " attend une valeur");
    }
    if (args[i] == "--script") {
      script = args[++i];
    } else if (args[i] == "--corps") {
      // The file's bytes are read once, and the same shared buffer is passed to every operation of
      // the run.
      auto octets = std::make_shared<std::string>();
      if (!lireFichier(args[++i], *octets)) return usage("impossible de lire " + args[i]);
      corps = std::move(octets);
    } else if (args[i] == "--maintenant") {
      try {
        ports.maintenant = horlogeFixe(args[++i]);
      } catch (const std::invalid_argument& e) {
        return usage(e.what());
      }
    } else if (args[i] == "--ids") {
      auto prefixe = args[++i];
      auto n = std::make_shared<int>(0);
      // The counter is shared by the lambda's copies, so identifiers run PREFIXE-1, PREFIXE-2 and
      // so on across all operations of the run.
      ports.nouvelId = [prefixe, n] { return prefixe + "-" + std::to_string(++*n); };
    } else {
      positionnels.push_back(args[i]);
    }
  }
  // A file plus an operation are required unless --script is given. With a script, positional
  // arguments after the file are ignored.
  if (positionnels.empty() || (!script && positionnels.size() < 2))
    return usage("espace attend FICHIER et une opération");

  std::vector<std::pair<std::string, std::string>> operations;
  if (script) {
    std::string contenu;
    if (!lireFichier(*script, contenu)) return usage("impossible de lire " + *script);
    try {
      Valeur liste = Valeur::depuisJson(contenu);
      // Each entry is [operation, arguments]. The arguments are re-serialised to JSON and default
      // to "{}". Any exception, including at(0) on an empty entry, becomes a usage error that
      // names the script.
      for (const Valeur& op : liste.elements()) {
        operations.emplace_back(op.elements().at(0).texte(),
                                op.elements().size() > 1 ? op.elements()[1].enJson() : "{}");
      }
    } catch (const std::exception& e) {
      return usage(*script + " n'est pas une liste [[operation, arguments], ...] (" + e.what() + ")");
    }
  } else {
    // Without a script, the operation's arguments default to "{}" when omitted.
    operations.emplace_back(positionnels[1], positionnels.size() > 2 ? positionnels[2] : "{}");
  }

  std::unique_ptr<StockageFichier> stockage;
  try {
    // A runtime_error from opening the storage file is reported as a usage error (code 2).
    stockage = std::make_unique<StockageFichier>(positionnels[0]);
  } catch (const std::runtime_error& e) {
    return usage(e.what());
  }
  // The ports keep only a raw pointer. `stockage` is declared before `api`, so it is destroyed
  // after the API that uses it.
  ports.stockage = stockage.get();
  EspaceApi api(ports, nullptr);
  api.espace().purgerUneFois();
  int code = 0;
  // Operations run in order and a failure does not stop the later ones. Results go to stdout and
  // errors to stderr, and the exit code becomes 1 if any operation fails.
  for (const auto& [operation, arguments] : operations) {
    std::string reponse = api.appeler(operation, arguments, corps);
    Valeur r = Valeur::depuisJson(reponse);
    if (r["ok"].booleen()) {
      std::cout << r["resultat"].enJson() << "\n";
    } else {
      std::cerr << messageDErreur(r["erreur"]) << "\n";
      code = 1;
    }
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // With no arguments the help is printed but the exit code is 2, because that counts as a usage
  // error. An explicit help request exits with 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "aide") {
    std::cout << kAide << aidePrix() << aideImports() << aideIfc() << aidePlans();
    return args.empty() ? 2 : 0;
  }
  std::string commande = args[0];
  // The command name is removed so that each handler receives only its own arguments.
  args.erase(args.begin());
  try {
    if (commande == "formule") return commandeFormule(args);
    if (commande == "mots") return commandeMots(args);
    if (commande == "montant") return commandeMontant(args);
    if (commande == "arrondi") return commandeArrondi(args);
    if (commande == "metre") return commandeMetre(args);
    if (commande == "vecteurs") return commandeVecteurs(args);
    if (commande == "espace") return commandeEspace(args);
    // Each group dispatcher returns true only when it recognises the command, and then sets
    // `code`.
    if (int code = 0; commandePrix(commande, args, code)) return code;
    if (int code = 0; commandeImports(commande, args, code)) return code;
    if (int code = 0; commandeIfc(commande, args, code)) return code;
    if (int code = 0; commandePlans(commande, args, code)) return code;
    if (commande == "--version") {
      std::cout << "ovrelia 0.1.0\n";
      return 0;
    }
  } catch (const CalcError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return usage("commande inconnue : " + commande);
}

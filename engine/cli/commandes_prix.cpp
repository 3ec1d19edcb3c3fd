/*
 * Implements the pricing, offer and execution commands of the tool. Each parses its options, then
 * runs one named workspace operation through executer and prints the result. executer opens the
 * workspace file through StockageFichier and wires an EspaceApi to it with a clock, a random id
 * generator and a standard-error log. For commands that may write, it first calls purgerUneFois.
 * It checks that the requested affaire exists, and turns an answer without `ok` into exit code 1
 * with its message and code. Option errors give exit code 2 through usagePrix. `classeur` and
 * `export-bibliotheque` decode a base64 workbook and write it under a temporary name renamed once
 * complete. commandePrix dispatches by command name.
 */
#include "cli/commandes_prix.hpp"

#include "api/espace_api.hpp"
#include "cli/erreurs.hpp"
#include "cli/stockage_fichier.hpp"
#include "pricing/commun.hpp"
#include "workspace/registre.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace ovrelia {
namespace {

// Exit code 2 for every option or file problem, with a pointer to the help.
int usagePrix(const std::string& message) {
  std::cerr << "ovrelia : " << message << "\n(ovrelia --help pour l'aide)\n";
  return 2;
}

// Each field is set only when its option was given; fields a command does not accept stay empty.
struct Options {
  std::optional<std::string> espace;
  std::optional<std::string> affaire;
  std::optional<std::string> date;
  std::optional<std::string> langue;
  std::optional<std::string> sortie;
};

// Reads --espace, --affaire, --date and, for the workbook, --langue and --sortie;
// returns an error message or nothing.
std::optional<std::string> lireOptions(const std::vector<std::string>& args, bool avecAffaire, bool avecDate,
                                       Options& o, bool avecClasseur = false) {
  // Each accepted option consumes the next argument, and a repeated one keeps its last value. An
  // option the command does not accept, or any bare word, is reported as unexpected.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string>* cible = a == "--espace"                   ? &o.espace
                                        : a == "--affaire" && avecAffaire ? &o.affaire
                                        : a == "--date" && avecDate       ? &o.date
                                        : a == "--langue" && avecClasseur ? &o.langue
                                        : a == "--sortie" && avecClasseur ? &o.sortie
                                                                          : nullptr;
    if (!cible) return "option inattendue : " + a;
    if (i + 1 >= args.size()) return a + " attend une valeur";
    *cible = args[++i];
  }
  // Requirements are checked in this order, so the first missing one is the one reported.
  if (!o.espace) return "--espace FICHIER est requis";
  if (avecAffaire && !o.affaire) return "--affaire ID est requis";
  if (avecClasseur && !o.sortie) return "--sortie CHEMIN.xlsx est requis";
  // `--langue` stays optional; commandeClasseur uses "fr" when it is absent.
  if (o.langue && *o.langue != "fr" && *o.langue != "en") return "--langue attend fr ou en";
  return std::nullopt;
}

// A clock fixed at midnight UTC of the given date, one millisecond further at each reading.
std::function<std::string()> horlogeDuJour(const std::string& date) {
  // The millisecond counter sits behind a shared_ptr so that every copy of the clock advances the
  // same count. For example, the reading with t = 3723004 gives "<date>T01:02:03.004Z". Hours wrap
  // at 24 without changing the date.
  auto n = std::make_shared<long long>(0);
  return [date, n] {
    long long t = (*n)++;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:%02lld.%03lldZ", date.c_str(), (t / 3600000) % 24,
                  (t / 60000) % 60, (t / 1000) % 60, t % 1000);
    return std::string(buf);
  };
}

// Runs one workspace operation on the file and prints its result.
int executer(const Options& o, const std::string& operation, const Valeur& arguments,
             const std::function<std::string()>& horloge, bool lectureSeule,
             const std::function<int(const Valeur&)>& sortie, const CorpsJoint& joint = nullptr) {
  // StockageFichier signals an unusable file by throwing std::runtime_error, reported as a usage
  // error.
  std::unique_ptr<StockageFichier> stockage;
  try {
    stockage = std::make_unique<StockageFichier>(*o.espace);
  } catch (const std::runtime_error& e) {
    return usagePrix(e.what());
  }
  Ports ports;
  ports.stockage = stockage.get();
  ports.maintenant = horloge;
  ports.nouvelId = uuidAleatoire;
  // No change notifier is given: nothing here listens to stores being changed.
  ports.journal = [](const std::string& m) { std::cerr << "ovrelia : " << m << "\n"; };
  EspaceApi api(ports, nullptr);
  // Skipped for read-only commands, so dqe, classeur and the other readers leave the stored file
  // as the purge would not.
  if (!lectureSeule) api.espace().purgerUneFois();
  // An unknown affaire is caught here with exit code 2, before the operation runs.
  if (o.affaire && !affaireDe(api.espace().registre(), *o.affaire))
    return usagePrix("affaire inconnue : " + *o.affaire);
  // Arguments go through JSON text and the answer comes back as JSON text, the same path the
  // page's calls take.
  Valeur r = Valeur::depuisJson(api.appeler(operation, arguments.enJson(), joint));
  if (!r["ok"].booleen()) {
    // The code beside the wording: scripts read the one, people the other.
    std::cerr << messageDErreur(r["erreur"]) << " (" << r["erreur"]["code"].texte() << ")\n";
    return 1;
  }
  // The printing callback's return value becomes the exit code.
  return sortie(r["resultat"]);
}

int commandeDemo(const std::vector<std::string>& args) {
  Options o;
  if (auto erreur = lireOptions(args, false, true, o)) return usagePrix(*erreur);
  // A date that dateApres(…, 0) does not accept is refused before the workspace is opened.
  if (o.date && !dateApres(*o.date, 0)) return usagePrix("--date attend AAAA-MM-JJ");
  // With `--date` the clock is fixed and reproducible; otherwise horodatageUtc gives the real
  // time.
  auto horloge = o.date ? horlogeDuJour(*o.date) : std::function<std::string()>(horodatageUtc);
  // Not read-only: the demonstration project is written into the file, and only the affaire id is
  // printed.
  return executer(o, "prix.demo", Valeur::objet(), horloge, false, [](const Valeur& r) {
    std::cout << r["affaire"].texte() << "\n";
    return 0;
  });
}

int commandeDqe(const std::vector<std::string>& args) {
  Options o;
  if (auto erreur = lireOptions(args, true, false, o)) return usagePrix(*erreur);
  return executer(o, "prix.dqe", Valeur::objet({{"affaire", Valeur(*o.affaire)}}), horodatageUtc, true,
                  [](const Valeur& r) {
                    std::cout << r.enJson() << "\n";
                    // An unavailable DQE (negative quantity, unreadable value) is a calculation error.
                    if (r["erreur"].estTexte()) {
                      std::cerr << r["erreur"].texte() << "\n";
                      return 1;
                    }
                    return 0;
                  });
}

// The workbook's bytes as the engine hands them (base64).
std::string depuisBase64(std::string_view texte) {
  // Takes 6 bits per alphabet character and emits a byte each time 8 or more have gathered.
  // Padding '=', line breaks and any other character are skipped, and leftover bits are dropped.
  // For example, "TWE=" gives T=19, W=22, E=4, that is 010011 010110 000100, which yields 'M'
  // (01001101), then 'a' (01100001), then drops the last two bits.
  std::string r;
  unsigned n = 0;
  int bits = 0;
  for (char c : texte) {
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (v < 0) continue;
    n = (n << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r += static_cast<char>((n >> bits) & 0xFF);
    }
  }
  return r;
}

// The workbook the page would download, written under a temporary name beside
// the target and renamed once complete: a failure leaves no partial file.
int commandeClasseur(const std::vector<std::string>& args) {
  Options o;
  // `--affaire` and `--sortie` are required; `--langue` may be left out.
  if (auto erreur = lireOptions(args, true, false, o, true)) return usagePrix(*erreur);
  Valeur arguments = Valeur::objet({{"affaire", Valeur(*o.affaire)}, {"langue", Valeur(o.langue.value_or("fr"))}});
  return executer(o, "documents.classeur", arguments, horodatageUtc, true, [&](const Valeur& r) {
    namespace fs = std::filesystem;
    fs::path cible(*o.sortie);
    fs::path temporaire = cible;
    // The process id keeps two concurrent runs from sharing one temporary name.
    temporaire += ".ecriture-" + std::to_string(::getpid());
    {
      std::ofstream f(temporaire, std::ios::binary | std::ios::trunc);
      std::string octets = depuisBase64(r["octets"].texte());
      f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
      f.close();
      // Checked after close, so both a failed write and a failed close are caught; the temporary
      // file is then removed.
      if (!f) {
        std::error_code ec;
        fs::remove(temporaire, ec);
        return usagePrix("impossible d'écrire " + cible.string());
      }
    }
    std::error_code ec;
    // On success the temporary file takes the target's name, replacing any file already there.
    fs::rename(temporaire, cible, ec);
    if (ec) {
      fs::remove(temporaire, ec);
      return usagePrix("impossible d'écrire " + cible.string());
    }
    // Prints the file name the page would offer, which need not be the path written.
    std::cout << r["nom"].texte() << "\n";
    return 0;
  });
}

// `--nom valeur` pairs of a command, each name allowed once; an error message or nothing.
std::optional<std::string> lirePaires(const std::vector<std::string>& args,
                                      std::map<std::string, std::optional<std::string>>& paires) {
  // Every name in the map must appear. A name given twice keeps its last value, and any word that
  // is not a known name is unexpected.
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto it = paires.find(args[i]);
    if (it == paires.end()) return "option inattendue : " + args[i];
    if (i + 1 >= args.size()) return args[i] + " attend une valeur";
    it->second = args[++i];
  }
  // The map is ordered by name, so when several are missing the alphabetically first is reported:
  // "--bibliotheque" before "--espace".
  for (const auto& [nom, valeur] : paires)
    if (!valeur) return nom + " est requis";
  return std::nullopt;
}

// Writes the bytes under a temporary name beside the target, renamed once
// complete: a failure leaves no partial file.
bool ecrireAtomique(const std::string& chemin, const std::string& octets) {
  namespace fs = std::filesystem;
  fs::path cible(chemin);
  fs::path temporaire = cible;
  temporaire += ".ecriture-" + std::to_string(::getpid());
  {
    std::ofstream f(temporaire, std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    f.close();
    if (!f) {
      std::error_code ec;
      fs::remove(temporaire, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporaire, cible, ec);
  // When the rename fails, the temporary file is removed.
  if (ec) fs::remove(temporaire, ec);
  return !ec;
}

// The library workbook the page would download.
int commandeExportBibliotheque(const std::vector<std::string>& args) {
  // All three options are required.
  std::map<std::string, std::optional<std::string>> p{{"--espace", {}}, {"--bibliotheque", {}}, {"--sortie", {}}};
  if (auto erreur = lirePaires(args, p)) return usagePrix(*erreur);
  Options o;
  // Options is filled by hand because lireOptions does not accept `--bibliotheque`.
  o.espace = p["--espace"];
  Valeur arguments = Valeur::objet({{"bibliotheque", Valeur(*p["--bibliotheque"])}});
  return executer(o, "ressources.exportBibliotheque", arguments, horodatageUtc, true, [&](const Valeur& r) {
    if (!ecrireAtomique(*p["--sortie"], depuisBase64(r["octets"].texte())))
      return usagePrix("impossible d'écrire " + *p["--sortie"]);
    std::cout << r["nom"].texte() << "\n";
    return 0;
  });
}

// The rise simulation of the rules in REGLES.json (a list of {nature, mot, pourcent}).
int commandeSimulation(const std::vector<std::string>& args) {
  std::map<std::string, std::optional<std::string>> p{{"--espace", {}}, {"--regles", {}}};
  if (auto erreur = lirePaires(args, p)) return usagePrix(*erreur);
  std::ifstream f(*p["--regles"], std::ios::binary);
  if (!f) return usagePrix("fichier illisible : " + *p["--regles"]);
  // Rules are a few lines; anything far larger is not a rules file.
  constexpr std::size_t kTailleMax = 1 << 20;
  // Reads one byte more than the bound: a file of exactly 1,048,576 bytes is accepted, and one
  // byte more is refused.
  std::string texte(kTailleMax + 1, '\0');
  f.read(texte.data(), static_cast<std::streamsize>(texte.size()));
  texte.resize(static_cast<std::size_t>(f.gcount()));
  if (texte.size() > kTailleMax) return usagePrix("fichier de règles trop grand : " + *p["--regles"]);
  Valeur regles;
  try {
    // Any exception thrown by depuisJson is reported as unreadable rules.
    regles = Valeur::depuisJson(texte);
  } catch (const std::exception& e) {
    return usagePrix("règles illisibles : " + std::string(e.what()));
  }
  // Only the top level is checked to be an array; its entries are left to the operation.
  if (!regles.estTableau()) return usagePrix("les règles doivent être une liste JSON");
  Options o;
  o.espace = p["--espace"];
  return executer(o, "ressources.simulation", Valeur::objet({{"regles", regles}}), horodatageUtc, true,
                  [](const Valeur& r) {
                    std::cout << r.enJson() << "\n";
                    return 0;
                  });
}

int commandeDiagnostics(const std::vector<std::string>& args) {
  Options o;
  if (auto erreur = lireOptions(args, true, false, o)) return usagePrix(*erreur);
  return executer(o, "prix.diagnostics", Valeur::objet({{"affaire", Valeur(*o.affaire)}}), horodatageUtc, true,
                  [](const Valeur& r) {
                    std::cout << r.enJson() << "\n";
                    return 0;
                  });
}

// `cycle ... ACTION`: the one word that is not an option or its value.
int commandeCycle(std::vector<std::string> args) {
  std::optional<std::string> action;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A word starting with "--" is skipped together with the value after it. The first other word
    // is the action, and it is erased so that lireOptions sees options only. Any further bare word
    // stays in args, and lireOptions refuses it as unexpected.
    if (args[i].rfind("--", 0) == 0) {
      ++i;
      continue;
    }
    if (action) return usagePrix("une seule ACTION attendue");
    action = args[i];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  Options o;
  if (auto erreur = lireOptions(args, true, false, o)) return usagePrix(*erreur);
  if (!action) return usagePrix("ACTION est requise (remettre, gagner, perdre, reprendre, rouvrir...)");
  Valeur arguments = Valeur::objet({{"affaire", Valeur(*o.affaire)}, {"action", Valeur(*action)}});
  // Not read-only: the action may change the affaire. The boolean result is printed as true or
  // false.
  return executer(o, "cycle.executer", arguments, horodatageUtc, false, [](const Valeur& r) {
    std::cout << (r.booleen() ? "true" : "false") << "\n";
    return 0;
  });
}

int commandeVersions(const std::vector<std::string>& args) {
  Options o;
  if (auto erreur = lireOptions(args, true, false, o)) return usagePrix(*erreur);
  return executer(o, "versions.liste", Valeur::objet({{"affaire", Valeur(*o.affaire)}}), horodatageUtc, true,
                  [](const Valeur& r) {
                    std::cout << r.enJson() << "\n";
                    return 0;
                  });
}

// Every situation computed, or the budget: the engine's answer as it stands.
int commandeJson(const std::vector<std::string>& args, const char* operation) {
  Options o;
  if (auto erreur = lireOptions(args, true, false, o)) return usagePrix(*erreur);
  return executer(o, operation, Valeur::objet({{"affaire", Valeur(*o.affaire)}}), horodatageUtc, true,
                  [](const Valeur& r) {
                    std::cout << r.enJson() << "\n";
                    return 0;
                  });
}

// A side of the comparison: a version number, or `etude` for the study in progress.
std::optional<Valeur> coteCompare(const std::string& texte) {
  // "etude" maps to null. Otherwise only 1 to 6 digits are accepted, which keeps stoll within
  // range: "0" and "12" pass, while "-1", "1.5" and "1234567" are refused.
  if (texte == "etude") return Valeur();
  if (texte.empty() || texte.size() > 6 || texte.find_first_not_of("0123456789") != std::string::npos) return {};
  return Valeur::entier(std::stoll(texte));
}

int commandeComparer(const std::vector<std::string>& args) {
  std::vector<std::string> reste;
  std::optional<std::string> reference;
  std::optional<std::string> comparee;
  // `--reference` and `--comparee` are taken out first; the rest goes to lireOptions.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string>* cible = args[i] == "--reference"  ? &reference
                                        : args[i] == "--comparee" ? &comparee
                                                                  : nullptr;
    if (!cible) {
      reste.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) return usagePrix(args[i] + " attend une valeur");
    *cible = args[++i];
  }
  Options o;
  if (auto erreur = lireOptions(reste, true, false, o)) return usagePrix(*erreur);
  if (!reference || !comparee) return usagePrix("--reference N et --comparee N sont requis");
  auto a = coteCompare(*reference);
  auto b = coteCompare(*comparee);
  if (!a || !b) return usagePrix("--reference et --comparee attendent un numéro de version ou etude");
  // A null side stands for the study in progress, as coteCompare gave it.
  Valeur arguments = Valeur::objet({{"affaire", Valeur(*o.affaire)}, {"reference", *a}, {"comparee", *b}});
  return executer(o, "versions.comparer", arguments, horodatageUtc, true, [](const Valeur& r) {
    std::cout << r.enJson() << "\n";
    return 0;
  });
}

// The supplier price list compared with one library, without writing anything.
int commandeTarif(const std::vector<std::string>& args) {
  // The price list file must come first and must not look like an option.
  if (args.empty() || args[0].rfind("--", 0) == 0)
    return usagePrix("ovrelia tarif FICHIER --espace FICHIER --bibliotheque ID");
  std::optional<std::string> bibliotheque;
  std::vector<std::string> reste;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--bibliotheque") {
      if (i + 1 >= args.size()) return usagePrix("--bibliotheque attend une valeur");
      bibliotheque = args[++i];
    } else {
      reste.push_back(args[i]);
    }
  }
  Options o;
  // No `--affaire` is accepted for this command.
  if (auto erreur = lireOptions(reste, false, false, o)) return usagePrix(*erreur);
  if (!bibliotheque) return usagePrix("--bibliotheque ID est requis");
  std::ifstream f(args[0], std::ios::binary);
  if (!f) return usagePrix("fichier illisible : " + args[0]);
  // The whole file is read into a shared string and handed as the answer body beside the
  // arguments, with no size bound here.
  auto octets = std::make_shared<std::string>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return executer(
      o, "tarif.comparer", Valeur::objet({{"bibliotheque", Valeur(*bibliotheque)}}), horodatageUtc, true,
      [](const Valeur& r) {
        std::cout << r.enJson() << "\n";
        return 0;
      },
      octets);
}

}  // namespace

// Any other command returns false and leaves `code` untouched.
bool commandePrix(const std::string& commande, const std::vector<std::string>& args, int& code) {
  if (commande == "demo") code = commandeDemo(args);
  else if (commande == "dqe") code = commandeDqe(args);
  else if (commande == "diagnostics") code = commandeDiagnostics(args);
  else if (commande == "classeur") code = commandeClasseur(args);
  else if (commande == "cycle") code = commandeCycle(args);
  else if (commande == "versions") code = commandeVersions(args);
  else if (commande == "comparer") code = commandeComparer(args);
  else if (commande == "situations") code = commandeJson(args, "situations.calcul");
  else if (commande == "budget") code = commandeJson(args, "budget.vue");
  else if (commande == "export-bibliotheque") code = commandeExportBibliotheque(args);
  else if (commande == "simulation") code = commandeSimulation(args);
  else if (commande == "tarif") code = commandeTarif(args);
  else return false;
  return true;
}

const char* aidePrix() {
  return R"(
Chiffrage (FICHIER : fichier d'espace de travail, clé -> valeur stockée) :
  ovrelia demo --espace FICHIER [--date AAAA-MM-JJ]
                                                 génère le projet de démonstration dans FICHIER
                                                 (créé vide s'il n'existe pas) ; affiche l'id de l'affaire
  ovrelia dqe --espace FICHIER --affaire ID      le DQE de l'affaire en JSON (lignes, totaux, TVA, devise)
  ovrelia classeur --espace FICHIER --affaire ID [--langue fr|en] --sortie CHEMIN.xlsx
                                                 écrit le classeur du DQE (formules, récapitulatif,
                                                 montant en lettres) ; affiche le nom de fichier de la page
  ovrelia export-bibliotheque --espace FICHIER --bibliotheque ID --sortie CHEMIN.xlsx
                                                 écrit le classeur d'une bibliothèque de prix (ressources,
                                                 ouvrages) ; affiche son nom de fichier
  ovrelia simulation --espace FICHIER --regles REGLES.json
                                                 l'impact d'une hausse de prix (liste de règles nature,
                                                 mot, pourcent) sur les affaires en cours, en JSON
  ovrelia tarif FICHIER --espace FICHIER --bibliotheque ID
                                                 compare un tarif fournisseur (.xlsx) avec une bibliothèque
                                                 en JSON (en-tête, colonnes, lignes, écarts), sans rien écrire
  ovrelia diagnostics --espace FICHIER --affaire ID
                                                 les points à vérifier et l'état de préparation en JSON

Offre :
  ovrelia cycle --espace FICHIER --affaire ID ACTION
                                                 applique une action du cycle (remettre, abandonner, gagner,
                                                 perdre, reprendre, demarrer, receptionner, rouvrir) ;
                                                 affiche true, ou false quand le statut ne l'offre pas
  ovrelia versions --espace FICHIER --affaire ID les versions remises de l'affaire en JSON
  ovrelia comparer --espace FICHIER --affaire ID --reference N --comparee N
                                                 compare deux versions (N : numéro, ou etude pour l'étude
                                                 en cours) en JSON

Exécution :
  ovrelia situations --espace FICHIER --affaire ID
                                                 chaque situation calculée en JSON (numéro, statut,
                                                 coefficient, montants par poste, période, révision,
                                                 remboursement, retenue, TVA, net à payer)
  ovrelia budget --espace FICHIER --affaire ID   le budget en JSON (lignes par lot et nature, budget, réel,
                                                 écart, consommation ; totaux, coût projeté, marges)
)";
}

}  // namespace ovrelia

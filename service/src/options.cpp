/*
 * Parses the command line into Options. Every option except the help flags and --cookie-securise
 * takes the next argument as its value. Numbers go through entier with a range for each option,
 * and an unknown option or a missing value throws std::invalid_argument with a message for the
 * user. Durations given in seconds are range-checked first, then turned into milliseconds. After
 * the loop, certificate and key are checked together, https is derived, the AI key may come from
 * the environment, and a provider without a model gets a default one.
 */
#include "src/options.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace ovrelia::service {
namespace {

// The whole text must be a base-10 integer within [min, max]. from_chars accepts no leading '+' or
// spaces, "12a" stops at 'a' and is rejected, and an overflowing value fails with an error code.
long long entier(const std::string& option, const std::string& t, long long min, long long max) {
  long long v = 0;
  auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || fin != t.data() + t.size() || v < min || v > max)
    throw std::invalid_argument(option + " : nombre attendu entre " + std::to_string(min) + " et " +
                                std::to_string(max));
  return v;
}

}  // namespace

// The help text printed for --aide and after an option error; the defaults it shows are the ones
// set in Options and ReglagesImports.
const char* texteAide =
    "Usage : ovrelia-service [options]\n"
    "  --ecoute HOTE:PORT          adresse d'écoute (127.0.0.1:8787 ; port 0 = port libre)\n"
    "  --base sqlite:CHEMIN        base SQLite (par défaut sqlite:data/ovrelia.db)\n"
    "  --base postgresql://…       base PostgreSQL\n"
    "  --origine URL               origine de page admise (CORS, écritures) ; répétable\n"
    "  --certificat FICHIER --cle FICHIER   sert en HTTPS\n"
    "  --fils N                    requêtes traitées en parallèle (64)\n"
    "  --connexions-par-client N   connexions à un compte libres par client en 15 min (30)\n"
    "  --comptes-par-client N      créations de compte libres par client en 15 min (10)\n"
    "  --quota-documents N         documents par organisation au plus (20000)\n"
    "  --quota-octets N            octets de contenu par organisation au plus (1073741824)\n"
    "  --mandataire ADRESSE        adresse du mandataire inverse dont on lit X-Forwarded-For\n"
    "  --cookie-securise           cookie de session Secure (HTTPS terminé par le mandataire)\n"
    "  --connexions N              connexions ouvertes au plus (2048)\n"
    "  --connexions-par-adresse N  connexions ouvertes au plus par adresse de client (256)\n"
    "  --validite-invitation S     durée de validité d'une invitation en secondes (604800)\n"
    "  --intervalle-references S   âge au plus des prix de référence servis, en secondes (300)\n"
    "  --ia-fournisseur gemini|openai   fournisseur d'IA des imports (aucun par défaut)\n"
    "  --ia-modele NOM             modèle ; --ia-secours NOM,NOM  modèles de secours (Gemini)\n"
    "  --ia-url URL                adresse de base du fournisseur (son API publique par défaut)\n"
    "  --ia-cle-fichier FICHIER    fichier de la clé d'API, lisible par son seul propriétaire\n"
    "                              (ou la variable d'environnement OVRELIA_IA_CLE)\n"
    "  --ia-tentatives N           essais par requête (3) ; --ia-delai-ms N  délai d'un essai (240000)\n"
    "  --ia-attente-ms N           attente après le premier échec, doublée ensuite (1000)\n"
    "  --imports-fils N            analyses menées en parallèle (2)\n"
    "  --imports-par-organisation N   analyses en cours au plus par organisation (3)\n"
    "  --imports-taille-max N      octets d'un fichier importé au plus (20971520)\n"
    "  --imports-conservation S    durée de conservation d'un résultat en secondes (3600)\n"
    "  --imports-duree-max S       durée au-delà de laquelle une analyse est abandonnée (3600)\n"
    "  --imports-battement-ms N    battement de vie des analyses en cours (5000)\n"
    "  --imports-bloc N            lignes par bloc envoyé au modèle (250)\n";

Options lireOptions(int argc, char** argv) {
  Options o;
  bool cookieSecurise = false;
  // Options are read in order, and a repeated option overwrites the earlier value, except
  // --origine and --ia-secours, which append.
  for (int i = 1; i < argc; ++i) {
    std::string nom = argv[i];
    if (nom == "--aide" || nom == "-h" || nom == "--help") {
      o.aide = true;
      continue;
    }
    if (nom == "--cookie-securise") {
      cookieSecurise = true;
      continue;
    }
    // The next argument is always taken as the value, even when it starts with "--". For example,
    // "--base --fils" sets base to "--fils".
    if (i + 1 >= argc) throw std::invalid_argument(nom + " : valeur manquante");
    std::string v = argv[++i];
    if (nom == "--ecoute") {
      // The last colon separates the port, so "[::1]:8080" gives host "[::1]" and port 8080. A
      // colon at position 0, as in ":8080", is rejected.
      auto deux = v.rfind(':');
      if (deux == std::string::npos || deux == 0) throw std::invalid_argument("--ecoute : HOTE:PORT attendu");
      o.hote = v.substr(0, deux);
      // The brackets are stripped only around a non-empty host, so "[::1]" becomes "::1".
      if (o.hote.size() > 2 && o.hote.front() == '[' && o.hote.back() == ']')
        o.hote = o.hote.substr(1, o.hote.size() - 2);
      o.port = static_cast<int>(entier(nom, v.substr(deux + 1), 0, 65535));
    } else if (nom == "--base") {
      o.base = v;
    } else if (nom == "--origine") {
      while (!v.empty() && v.back() == '/') v.pop_back();  // an origin has no path
      o.reglages.origines.push_back(v);
    } else if (nom == "--certificat") {
      o.certificat = v;
    } else if (nom == "--cle") {
      o.cle = v;
    } else if (nom == "--fils") {
      // The request thread count is also copied into the connection limits.
      o.fils = static_cast<std::size_t>(entier(nom, v, 1, 1024));
      o.connexions.fils = o.fils;
    } else if (nom == "--connexions-par-client") {
      o.reglages.connexionsLibresParClient = entier(nom, v, 1, 1000000000);
    } else if (nom == "--comptes-par-client") {
      o.reglages.comptesLibresParClient = entier(nom, v, 1, 1000000000);
    } else if (nom == "--quota-documents") {
      o.reglages.quotaDocuments = entier(nom, v, 1, 1LL << 40);
    } else if (nom == "--quota-octets") {
      o.reglages.quotaOctets = entier(nom, v, 1, 1LL << 50);
    } else if (nom == "--mandataire") {
      o.reglages.mandataire = v;
    } else if (nom == "--connexions") {
      o.connexions.total = static_cast<std::size_t>(entier(nom, v, 1, 100000));
    } else if (nom == "--connexions-par-adresse") {
      o.connexions.parAdresse = static_cast<std::size_t>(entier(nom, v, 1, 100000));
    } else if (nom == "--validite-invitation") {
      // For example, 604800 s becomes 604800000 ms. The upper bound of ten years keeps the product
      // well within 64 bits.
      o.reglages.validiteInvitationMs = entier(nom, v, 0, 10LL * 365 * 24 * 3600) * 1000;
    } else if (nom == "--intervalle-references") {
      o.reglages.intervalleReferencesMs = entier(nom, v, 0, 7LL * 24 * 3600) * 1000;
    } else if (nom == "--ia-fournisseur") {
      if (v != "gemini" && v != "openai") throw std::invalid_argument(nom + " : gemini ou openai");
      o.ia.fournisseur = v;
    } else if (nom == "--ia-modele") {
      o.ia.modele = v;
    } else if (nom == "--ia-secours") {
      // Splits on commas and skips empty pieces. "a,,b," gives "a" and "b": d moves 0→2→3→5→6, and
      // the loop stops once d passes the size.
      for (std::size_t d = 0; d <= v.size();) {
        const auto f = std::min(v.find(',', d), v.size());
        if (f > d) o.ia.secours.push_back(v.substr(d, f - d));
        d = f + 1;
      }
    } else if (nom == "--ia-url") {
      o.ia.url = v;
    } else if (nom == "--ia-cle-fichier") {
      o.ia.cle = lireFichierCle(v);
    } else if (nom == "--ia-tentatives") {
      o.ia.tentatives = static_cast<int>(entier(nom, v, 1, 10));
    } else if (nom == "--ia-delai-ms") {
      o.ia.delaiMs = entier(nom, v, 1, 3600000);
    } else if (nom == "--ia-attente-ms") {
      o.ia.premiereAttenteMs = entier(nom, v, 0, 60000);
    } else if (nom == "--imports-fils") {
      o.imports.fils = static_cast<std::size_t>(entier(nom, v, 1, 64));
    } else if (nom == "--imports-par-organisation") {
      o.imports.parOrganisation = entier(nom, v, 1, 1000);
    } else if (nom == "--imports-taille-max") {
      o.reglages.limiteImports = static_cast<std::size_t>(entier(nom, v, 1, 1LL << 30));
    } else if (nom == "--imports-conservation") {
      o.imports.conservationMs = entier(nom, v, 1, 7LL * 24 * 3600) * 1000;
    } else if (nom == "--imports-duree-max") {
      o.imports.dureeMaxMs = entier(nom, v, 1, 24LL * 3600) * 1000;
    } else if (nom == "--imports-battement-ms") {
      // The heartbeat period is at least 50 ms; a job is judged stale after three periods without
      // a beat.
      o.imports.battementMs = entier(nom, v, 50, 600000);
    } else if (nom == "--imports-bloc") {
      o.imports.tailleBloc = static_cast<std::size_t>(entier(nom, v, 1, 100000));
    } else {
      throw std::invalid_argument("option inconnue : " + nom);
    }
  }
  if (o.certificat.has_value() != o.cle.has_value()) throw std::invalid_argument("--certificat et --cle vont ensemble");
  // Set either by serving HTTPS directly or by --cookie-securise behind a proxy.
  o.reglages.https = o.certificat.has_value() || cookieSecurise;
  // The key is never taken from the command line, which every user of the machine can read.
  if (o.ia.cle.empty())
    if (const char* cle = std::getenv("OVRELIA_IA_CLE")) o.ia.cle = cle;
  // A default model is set only when a provider was chosen.
  if (!o.ia.fournisseur.empty() && o.ia.modele.empty())
    o.ia.modele = o.ia.fournisseur == "gemini" ? "gemini-3.8-flash" : "gpt-4o";
  return o;
}

}  // namespace ovrelia::service

/*
 * Builds the configured AI analyser and reads the provider key from a file. An empty URL selects
 * the provider's public base; the HTTP transport is the real one.
 */
#include "ia/configuration_ia.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ovrelia::service {

std::unique_ptr<Analyseur> ConfigurationIA::analyseur() const {
  // The waiting function is left null.
  ParametresIA p{cle, modele, recuperateurHttp(), tentatives, delaiMs, premiereAttenteMs, nullptr};
  // Only "gemini" and "openai" are recognised; any other value, including empty, throws.
  if (fournisseur == "gemini") return std::make_unique<AnalyseurGemini>(p, url.empty() ? kBaseGemini : url, secours);
  if (fournisseur == "openai") return std::make_unique<AnalyseurOpenAICompatible>(p, url.empty() ? kBaseOpenAI : url);
  throw std::invalid_argument("fournisseur d'IA inconnu");
}

std::string lireFichierCle(const std::string& chemin) {
  struct stat s {};
  if (::stat(chemin.c_str(), &s) != 0) throw std::invalid_argument("fichier de clé illisible : " + chemin);
  // Any permission bit for group or others is refused: 0600 passes, 0640 or 0604 throws.
  if (s.st_mode & (S_IRWXG | S_IRWXO))
    throw std::invalid_argument("le fichier de clé " + chemin +
                                " doit n'être lisible que par son propriétaire (chmod 600)");
  std::ifstream f(chemin);
  std::stringstream t;
  t << f.rdbuf();
  // Checked after reading, so a read failure part way also throws; the key is then trimmed of
  // surrounding whitespace.
  if (!f) throw std::invalid_argument("fichier de clé illisible : " + chemin);
  std::string cle = t.str();
  const auto d = cle.find_first_not_of(" \t\r\n");
  if (d == std::string::npos) return {};
  return cle.substr(d, cle.find_last_not_of(" \t\r\n") - d + 1);
}

}  // namespace ovrelia::service

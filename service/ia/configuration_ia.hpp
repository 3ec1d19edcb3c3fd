#pragma once
// Which AI provider the service calls, with which model and key. The key comes
// from the environment (OVRELIA_IA_CLE) or from a file only the service's user
// may read; it is never logged, answered or stored in the base.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ia/analyseurs.hpp"

namespace ovrelia::service {

struct ConfigurationIA {
  std::string fournisseur;  // gemini or openai; empty: no AI analysis offered
  std::string modele;
  std::vector<std::string> secours;  // Gemini's fallback models, in order
  std::string url;                   // the provider's base URL; empty: its public API
  std::string cle;
  int tentatives = 3;
  std::int64_t delaiMs = 240000;
  std::int64_t premiereAttenteMs = 1000;

  bool disponible() const { return !fournisseur.empty() && !cle.empty() && !modele.empty(); }
  std::unique_ptr<Analyseur> analyseur() const;
};

// The key held in `chemin`, trimmed. Throws std::invalid_argument when the
// file is readable by its group or by others, or cannot be read.
std::string lireFichierCle(const std::string& chemin);

}  // namespace ovrelia::service

#pragma once
// The HTTP function the AI analysers call: one POST, its time-out, its answer.
// Injected so that tests script the provider; the real one speaks HTTPS (or
// HTTP to a loopback address) through cpp-httplib.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ovrelia::service {

struct RequeteHttp {
  std::string url;
  std::vector<std::pair<std::string, std::string>> entetes;
  std::string corps;
  std::int64_t delaiMs = 240000;
};

struct ReponseHttp {
  int statut = 0;
  std::string corps;
};

// No answer: the connection failed or was dropped (`delai` false), or the time-out passed.
class EchecReseau : public std::runtime_error {
 public:
  EchecReseau(const std::string& texte, bool delai) : std::runtime_error(texte), delai(delai) {}
  bool delai;
};

using Recuperateur = std::function<ReponseHttp(const RequeteHttp&)>;

Recuperateur recuperateurHttp();

// "https://hote:port/chemin?x" into its origin ("https://hote:port") and the rest ("/chemin?x").
std::pair<std::string, std::string> couperUrl(const std::string& url);

}  // namespace ovrelia::service

#pragma once
// A scriptable AI provider on 127.0.0.1, speaking Gemini's generateContent and
// the chat-completions protocol: it checks the key, records every request, and
// answers from a queue (or, in automatic mode, from the request's schema).
#include <httplib.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace ovrelia::essais {

using nlohmann::json;

struct ReponseFausse {
  int statut = 200;
  std::string corps;
  int delaiMs = 0;      // held this long before answering
  bool couper = false;  // the connection drops after the head
};

struct RequeteRecue {
  std::string protocole;  // gemini or openai
  std::string chemin;
  httplib::Headers entetes;
  json corps;
};

class FauxFournisseur {
 public:
  explicit FauxFournisseur(std::string cle = "cle-secrete-de-test");
  ~FauxFournisseur();
  FauxFournisseur(const FauxFournisseur&) = delete;
  FauxFournisseur& operator=(const FauxFournisseur&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& cle() const { return cle_; }

  void ajouter(ReponseFausse r);
  void automatique(bool actif) { automatique_ = actif; }
  std::vector<RequeteRecue> requetes() const;
  void oublier();  // recorded requests and queued answers

  // Answers in each protocol carrying `texte` as the model's output.
  static ReponseFausse gemini(const std::string& texte, const std::string& fin = "STOP");
  static ReponseFausse openai(const std::string& texte, const std::string& fin = "stop");
  static ReponseFausse erreur(int statut, const std::string& message = "");

  // The automatic answer to a request: a record of its schema built from its content.
  static json depuisSchema(const json& schema, const std::string& contenu);

 private:
  void traiter(const std::string& protocole, const httplib::Request& req, httplib::Response& res);

  std::string cle_;
  httplib::Server serveur_;
  std::thread fil_;
  int port_ = 0;
  std::atomic<bool> automatique_{false};
  mutable std::mutex mutex_;
  std::deque<ReponseFausse> file_;
  std::vector<RequeteRecue> requetes_;
};

}  // namespace ovrelia::essais

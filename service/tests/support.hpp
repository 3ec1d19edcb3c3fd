#pragma once
// Runs the real ovrelia-service binary on a free loopback port and talks to it
// over HTTP, as the page does.
#include <httplib.h>
#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia::essais {

using nlohmann::json;

// The base the tests run against: a PostgreSQL address from OVRELIA_TEST_BASE,
// or else a fresh SQLite file for each call.
std::string nouvelleBase();
bool surPostgres();

class Service {
 public:
  // Starts the binary with `--base base --ecoute 127.0.0.1:0` and the extra options.
  // `journal`: a file that receives the service's error output (else the test's).
  explicit Service(std::string base, std::vector<std::string> options = {}, const std::string& journal = "");
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  int port() const { return port_; }
  const std::string& base() const { return base_; }
  void tuer();  // SIGKILL, as a crash would

 private:
  std::string base_;
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Reponse {
  int statut = 0;  // 0: no answer
  json corps;      // null when the body is empty or not JSON
  std::string brut;
  httplib::Headers entetes;
  std::string entete(const std::string& nom) const;
  std::string code() const {
    return corps.is_object() && corps.contains("code") ? corps["code"].get<std::string>() : "";
  }
};

class Client {
 public:
  explicit Client(int port, bool https = false);
  Reponse appeler(const std::string& methode, const std::string& chemin, const std::optional<std::string>& corps = {},
                  const std::string& jeton = "", const httplib::Headers& entetes = {},
                  const std::string& type = "application/json");
  // How long a request may wait for its answer before it counts as none.
  void delai(int secondes);
  Reponse get(const std::string& chemin, const std::string& jeton = "") { return appeler("GET", chemin, {}, jeton); }
  Reponse post(const std::string& chemin, const json& corps, const std::string& jeton = "") {
    return appeler("POST", chemin, corps.dump(), jeton);
  }
  Reponse put(const std::string& chemin, const json& corps, const std::string& jeton = "") {
    return appeler("PUT", chemin, corps.dump(), jeton);
  }
  Reponse del(const std::string& chemin, const std::string& jeton = "") { return appeler("DELETE", chemin, {}, jeton); }

 private:
  std::unique_ptr<httplib::Client> http_;
};

struct Compte {
  std::string email, motDePasse, jeton, utilisateurId, organisationId;
};

std::string emailUnique(const std::string& prefixe);

// Signs a new user up with a new organisation of which they are admin.
Compte inscrire(Client& c, const std::string& prefixe = "admin");
// `admin` invites a new address with `role`; the invited person creates an account by accepting.
Compte inviterNouveau(Client& c, const Compte& admin, const std::string& role);

}  // namespace ovrelia::essais

namespace ovrelia::essais {

// One service for the tests that need nothing special; stopped at exit.
Service& servicePartage();

}  // namespace ovrelia::essais

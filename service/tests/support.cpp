/*
 * Test harness that launches the real service binary as a child process and drives it over HTTP.
 * nouvelleBase picks the database: the PostgreSQL address from OVRELIA_TEST_BASE, or else a new
 * numbered SQLite file inside one temporary folder per run. Service forks and execs the binary on
 * port 0, then learns the chosen port from the first line the child writes to a pipe. The child is
 * stopped with SIGTERM on destruction, or with SIGKILL through tuer. Client wraps cpp-httplib and
 * turns each answer into a Reponse; inscrire and inviterNouveau build signed-in accounts on top of
 * it, and emailUnique keeps their addresses distinct.
 */
#include "support.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace ovrelia::essais {

bool surPostgres() {
  const char* b = std::getenv("OVRELIA_TEST_BASE");
  // Only the prefix is checked; an unset variable or any other value means SQLite.
  return b && std::string(b).rfind("postgresql://", 0) == 0;
}

std::string nouvelleBase() {
  // On PostgreSQL every call returns the same address, so all services share that one base.
  if (surPostgres()) return std::getenv("OVRELIA_TEST_BASE");
  // Removed at exit, after the services that use it (statics die in reverse order).
  struct Dossier {
    std::string chemin;
    Dossier() : chemin(std::string(OVRELIA_TESTS_TMP) + "/sqlite-XXXXXX") {
      std::filesystem::create_directories(OVRELIA_TESTS_TMP);
      // mkdtemp rewrites the trailing XXXXXX in place, which is why the template lives in a
      // mutable string passed through data().
      if (!mkdtemp(chemin.data())) throw std::runtime_error("mkdtemp");
    }
    ~Dossier() {
      std::error_code ec;
      std::filesystem::remove_all(chemin, ec);
    }
  };
  static Dossier dossier;
  static std::atomic<int> numero{0};
  // The atomic counter gives concurrent callers distinct files: the first call gets base-1.db, the
  // second base-2.db.
  return "sqlite:" + dossier.chemin + "/base-" + std::to_string(++numero) + ".db";
}

Service::Service(std::string base, std::vector<std::string> options, const std::string& journal)
    : base_(std::move(base)) {
  int tube[2];
  if (pipe(tube) != 0) throw std::runtime_error("pipe");
  // Every test client comes from 127.0.0.1: the per-client limits are lifted
  // unless a test sets them.
  std::vector<std::string> args = {
      OVRELIA_SERVICE_BIN,    "--base", base_, "--ecoute", "127.0.0.1:0", "--connexions-par-client", "1000000",
      "--comptes-par-client", "1000000"};
  args.insert(args.end(), options.begin(), options.end());
  pid_ = fork();
  if (pid_ == 0) {
    // The child's standard output goes into the pipe. Both original ends are closed after dup2, so
    // only the duplicate stays open in the child.
    dup2(tube[1], STDOUT_FILENO);
    if (!journal.empty())
      if (FILE* f = std::fopen(journal.c_str(), "a")) dup2(fileno(f), STDERR_FILENO);
    close(tube[0]);
    close(tube[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails. The child then exits with nothing written, and the parent sees
    // end of file.
    _exit(127);
  }
  // The parent must close its copy of the write end. Otherwise fgets would block forever when the
  // service exits before printing anything.
  close(tube[1]);
  // The service prints "… écoute sur http://127.0.0.1:PORT" once it listens.
  FILE* sortie = fdopen(tube[0], "r");
  char ligne[512] = {0};
  bool lu = fgets(ligne, sizeof ligne, sortie) != nullptr;
  fclose(sortie);
  std::string l = lu ? ligne : "";
  auto deux = l.rfind(':');
  if (!lu || deux == std::string::npos) {
    tuer();
    throw std::runtime_error("le service n'a pas démarré sur " + base_);
  }
  port_ = std::stoi(l.substr(deux + 1));
}

Service::~Service() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int statut = 0;
    // Waiting reaps the child, so no zombie outlives the test and the port is released before the
    // next start.
    waitpid(pid_, &statut, 0);
  }
}

void Service::tuer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int statut = 0;
  waitpid(pid_, &statut, 0);
  // -1 stops the destructor from signalling or waiting a second time.
  pid_ = -1;
}

std::string Reponse::entete(const std::string& nom) const {
  for (const auto& [k, v] : entetes)
    if (strcasecmp(k.c_str(), nom.c_str()) == 0) return v;
  return "";
}

Client::Client(int port, bool https) {
  http_ =
      std::make_unique<httplib::Client>((https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port));
  if (https) http_->enable_server_certificate_verification(false);  // a throwaway certificate
  http_->set_read_timeout(30);
  http_->set_write_timeout(30);
}

void Client::delai(int secondes) {
  http_->set_connection_timeout(secondes);
  http_->set_read_timeout(secondes);
  http_->set_write_timeout(secondes);
}

Reponse Client::appeler(const std::string& methode, const std::string& chemin, const std::optional<std::string>& corps,
                        const std::string& jeton, const httplib::Headers& entetes, const std::string& type) {
  httplib::Headers h = entetes;
  // The Bearer header is added only for a non-empty token, so anonymous calls carry no
  // Authorization at all.
  if (!jeton.empty()) h.emplace("Authorization", "Bearer " + jeton);
  auto envoyer = [&]() -> httplib::Result {
    if (methode == "GET") return http_->Get(chemin, h);
    if (methode == "POST") return http_->Post(chemin, h, corps.value_or(""), type);
    if (methode == "PUT") return http_->Put(chemin, h, corps.value_or(""), type);
    if (methode == "DELETE") return http_->Delete(chemin, h);
    if (methode == "OPTIONS") return http_->Options(chemin, h);
    throw std::invalid_argument(methode);
  };
  httplib::Result r = envoyer();
  Reponse rep;
  // A failed or timed-out request returns statut 0 and a null corps.
  if (!r) return rep;
  rep.statut = r->status;
  rep.brut = r->body;
  rep.entetes = r->headers;
  // Parsing with exceptions off turns a non-JSON or empty body into a discarded value, which is
  // replaced by null.
  rep.corps = json::parse(r->body, nullptr, false);
  if (rep.corps.is_discarded()) rep.corps = nullptr;
  return rep;
}

std::string emailUnique(const std::string& prefixe) {
  static const std::string session = [] {
    std::random_device rd;
    return std::to_string(rd() % 1000000000u);
  }();
  static std::atomic<int> n{0};
  return prefixe + "." + session + "." + std::to_string(++n) + "@exemple.ci";
}

Compte inscrire(Client& c, const std::string& prefixe) {
  Compte k{emailUnique(prefixe), "mot-de-passe-solide", "", "", ""};
  auto r =
      c.post("/auth/inscription", {{"nom", "Awa " + prefixe},
                                   {"email", k.email},
                                   {"motDePasse", k.motDePasse},
                                   {"organisation", {{"nom", "BTP " + prefixe}, {"pays", "CI"}, {"devise", "XOF"}}}});
  // Throwing makes the calling test fail at setup instead of on later, confusing checks.
  if (r.statut != 201) throw std::runtime_error("inscription refusée : " + r.brut);
  k.jeton = r.corps["jeton"];
  // Only the token is taken from the sign-up answer; both ids come from /auth/moi.
  auto moi = c.get("/auth/moi", k.jeton);
  k.utilisateurId = moi.corps["utilisateur"]["id"];
  k.organisationId = moi.corps["organisation"]["organisationId"];
  return k;
}

Compte inviterNouveau(Client& c, const Compte& admin, const std::string& role) {
  // The organisation id is copied from the admin because the invited account joins the admin's
  // organisation.
  Compte k{emailUnique(role), "mot-de-passe-solide", "", "", admin.organisationId};
  auto inv = c.post("/invitations", {{"email", k.email}, {"role", role}}, admin.jeton);
  if (inv.statut != 201) throw std::runtime_error("invitation refusée : " + inv.brut);
  auto acc = c.post("/invitations/" + inv.corps["jeton"].get<std::string>() + "/accepter",
                    {{"nom", "Invité " + role}, {"motDePasse", k.motDePasse}});
  if (acc.statut != 201) throw std::runtime_error("acceptation refusée : " + acc.brut);
  k.jeton = acc.corps["jeton"];
  k.utilisateurId = c.get("/auth/moi", k.jeton).corps["utilisateur"]["id"];
  return k;
}

}  // namespace ovrelia::essais

namespace ovrelia::essais {

Service& servicePartage() {
  // Constructed on first call, so tests that never use it start no service. It gets its base
  // before it is constructed, so the SQLite folder is destroyed after it.
  static Service s(nouvelleBase());
  return s;
}

}  // namespace ovrelia::essais

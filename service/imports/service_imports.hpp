#pragma once
// The import jobs of this process: a bounded pool of workers running the
// analyses, a heartbeat that keeps its running jobs alive in the base, and the
// watchdog that fails the jobs of any process past their deadline or whose
// heartbeat stopped, and forgets finished ones after their keeping time.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ia/configuration_ia.hpp"
#include "store/base.hpp"

namespace ovrelia::service {

struct ReglagesImports {
  std::size_t fils = 2;                   // analyses run at once by this process
  std::int64_t parOrganisation = 3;       // running jobs of one organisation, all processes together
  std::size_t enAttenteMax = 16;          // jobs waiting for a worker in this process
  std::int64_t conservationMs = 3600000;  // a finished job's result is kept this long
  std::int64_t dureeMaxMs = 3600000;      // a job still running after this is failed
  std::int64_t battementMs = 5000;
  std::size_t tailleBloc = 250;
};

class ServiceImports {
 public:
  ServiceImports(Base& base, ConfigurationIA ia, ReglagesImports reglages);
  ~ServiceImports();
  ServiceImports(const ServiceImports&) = delete;
  ServiceImports& operator=(const ServiceImports&) = delete;

  bool disponible() const { return ia_.disponible(); }
  std::unique_ptr<Analyseur> analyseur() const { return ia_.analyseur(); }
  // The new job's id; throws ErreurApi 429 `occupe` when the organisation runs
  // too many or this process has too many waiting.
  std::string lancer(const std::string& organisationId, const std::string& genre, const std::string& nomFichier,
                     std::string octets);
  // The job as JSON text, none when unknown to that organisation or forgotten.
  std::optional<std::string> lire(Connexion& c, const std::string& organisationId, const std::string& id);

 private:
  struct Travail {
    std::string id, genre, octets;
    std::int64_t echeance;
  };
  void travailler();
  void veiller();
  void executer(const Travail& t);
  std::int64_t vivantDepuis(std::int64_t maintenant) const { return maintenant - 3 * reglages_.battementMs; }

  Base& base_;
  const ConfigurationIA ia_;
  const ReglagesImports reglages_;
  const std::string processus_;
  std::mutex mutex_;
  std::condition_variable reveil_;  // workers: a job waits, or the end
  std::condition_variable veille_;  // the heartbeat: the end
  std::deque<Travail> file_;
  bool arret_ = false;
  std::vector<std::thread> ouvriers_;
  std::thread veilleur_;
};

}  // namespace ovrelia::service

#pragma once
// Group commit for the busiest writes (documents). A committed write must reach
// the disk before it is answered, and one disk flush costs milliseconds: one
// thread gathers the writes waiting at that moment into a single transaction,
// each inside its own savepoint, and flushes once for all of them. A write that
// fails is rolled back alone; the others commit.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "store/base.hpp"

namespace ovrelia::service {

class FileEcritures {
 public:
  using Travail = std::function<void(Connexion&)>;

  explicit FileEcritures(Base& base);
  ~FileEcritures();
  FileEcritures(const FileEcritures&) = delete;
  FileEcritures& operator=(const FileEcritures&) = delete;

  // Runs `travail` inside the next group; returns once that group is committed,
  // or rethrows what the work (or the commit) threw.
  void executer(Travail travail, std::size_t octets = 0);

 private:
  struct Demande {
    Travail travail;
    std::size_t octets;
    std::promise<void> fini;
  };
  void boucle();
  void traiter(std::vector<Demande>& lot);

  Base& base_;
  std::mutex mutex_;
  std::condition_variable attente_;
  std::deque<Demande> file_;
  bool arret_ = false;
  std::thread fil_;
};

}  // namespace ovrelia::service

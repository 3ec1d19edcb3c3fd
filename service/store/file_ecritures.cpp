/*
 * Callers of executer queue a request carrying a promise and block on its future. The one thread
 * started by the constructor drains the queue in bounded groups and runs each group in one write
 * transaction on a borrowed connection. The destructor sets arret_ and joins that thread, which
 * first finishes every request still queued.
 */
#include "store/file_ecritures.hpp"

namespace ovrelia::service {
namespace {

// Bounds one group, so that a burst of large documents does not hold everything.
constexpr std::size_t ecrituresParLot = 128;
constexpr std::size_t octetsParLot = 32u * 1024 * 1024;

}  // namespace

// The thread starts in the initializer list; this works because fil_ is declared last, so the
// mutex, the queue and the flag exist before boucle runs.
FileEcritures::FileEcritures(Base& base) : base_(base), fil_([this] { boucle(); }) {}

FileEcritures::~FileEcritures() {
  {
    std::lock_guard g(mutex_);
    arret_ = true;
  }
  attente_.notify_all();
  fil_.join();
}

void FileEcritures::executer(Travail travail, std::size_t octets) {
  std::future<void> fin;
  {
    std::lock_guard g(mutex_);
    file_.push_back({std::move(travail), octets, {}});
    fin = file_.back().fini.get_future();
  }
  attente_.notify_one();
  // Blocks until traiter sets this request's promise, then rethrows the exception stored there, if
  // any.
  fin.get();
}

void FileEcritures::boucle() {
  for (;;) {
    std::vector<Demande> lot;
    {
      std::unique_lock verrou(mutex_);
      attente_.wait(verrou, [this] { return arret_ || !file_.empty(); });
      // When stopping, the loop returns only once the queue is empty, so requests queued before
      // the destructor are still processed.
      if (file_.empty()) return;  // stopping, nothing left
      std::size_t octets = 0;
      // The first request always enters, even one larger than octetsParLot, so it cannot wait
      // forever. With 20 MiB then 15 MiB queued, the second goes to the next group.
      while (!file_.empty() && lot.size() < ecrituresParLot &&
             (lot.empty() || octets + file_.front().octets <= octetsParLot)) {
        octets += file_.front().octets;
        lot.push_back(std::move(file_.front()));
        file_.pop_front();
      }
    }
    traiter(lot);
  }
}

void FileEcritures::traiter(std::vector<Demande>& lot) {
  // A null entry marks a request that succeeded.
  std::vector<std::exception_ptr> erreurs(lot.size());
  try {
    auto pret = base_.emprunter();
    Connexion& c = *pret;
    Transaction tx(c, true);
    for (std::size_t i = 0; i < lot.size(); ++i) {
      // The one savepoint name is reused because each savepoint is released before the next is
      // made.
      c.executer("SAVEPOINT ecriture");
      try {
        lot[i].travail(c);
        c.executer("RELEASE SAVEPOINT ecriture");
      } catch (...) {
        erreurs[i] = std::current_exception();
        c.executer("ROLLBACK TO SAVEPOINT ecriture");
        c.executer("RELEASE SAVEPOINT ecriture");
      }
    }
    // If borrowing, beginning or committing throws, the catch below gives the group's exception to
    // every request that has no error of its own, since nothing was committed.
    tx.valider();
  } catch (...) {
    // Nothing of this group was committed.
    for (auto& e : erreurs)
      if (!e) e = std::current_exception();
  }
  // Each promise is set exactly once, which wakes its caller in executer.
  for (std::size_t i = 0; i < lot.size(); ++i) {
    if (erreurs[i]) lot[i].fini.set_exception(erreurs[i]);
    else lot[i].fini.set_value();
  }
}

}  // namespace ovrelia::service

#include "store/journal_sqlite.hpp"

#include <sqlite3.h>

#include <condition_variable>
#include <thread>

#include "store/connexion.hpp"

namespace ovrelia::service {
namespace {

// Copies the log into the base often and in small steps, beside the writers:
// PASSIVE checkpoints never block them. Once the log is past its restart size,
// the last frames are copied with writers held, which takes milliseconds
// because the passive steps already did the bulk of the work.
class PointsDeControle {
 public:
  PointsDeControle(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain, const ReglagesJournal& reglages)
      : ecrivain_(std::move(ecrivain)), reglages_(reglages) {
    if (sqlite3_open_v2(chemin.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      throw ErreurBase(ErreurBase::Genre::autre, "ouverture SQLite pour les points de contrôle");
    }
    sqlite3_busy_timeout(db_, static_cast<int>(reglages_.attenteLecteurs.count()));
    // A connection learns the base is in WAL mode only once it has read it.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    fil_ = std::thread([this] { boucle(); });
  }
  ~PointsDeControle() {
    {
      std::lock_guard g(mutex_);
      arret_ = true;
    }
    reveil_.notify_all();
    fil_.join();
    sqlite3_close(db_);
  }

 private:
  void boucle() {
    std::unique_lock verrou(mutex_);
    while (!reveil_.wait_for(verrou, reglages_.periode, [this] { return arret_; })) {
      int pages = 0, copiees = 0;
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &pages, &copiees);
      if (pages < reglages_.pagesAvantRedemarrage) continue;
      // Catch up with what was written meanwhile, so that writers wait only for
      // the frames of the last few commits: each round copies what came during
      // the one before, a little less every time.
      for (int essai = 0; essai < toursDeRattrapageMax; ++essai) {
        const int dejaCopiees = copiees;
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &pages, &copiees);
        if (copiees - dejaCopiees <= pagesEnRetardAdmises) break;
      }
      std::lock_guard tour(*ecrivain_);
      // Busy (a reader slower than attenteLecteurs): the next round tries again.
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, &pages, &copiees);
    }
  }

  // A few hundred KiB left to copy keep the writers' wait to a few milliseconds.
  static constexpr int pagesEnRetardAdmises = 64;
  static constexpr int toursDeRattrapageMax = 8;

  sqlite3* db_ = nullptr;
  std::shared_ptr<std::mutex> ecrivain_;
  ReglagesJournal reglages_;
  std::mutex mutex_;
  std::condition_variable reveil_;
  bool arret_ = false;
  std::thread fil_;
};

}  // namespace

std::shared_ptr<void> demarrerPointsDeControle(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain,
                                               const ReglagesJournal& reglages) {
  return std::make_shared<PointsDeControle>(chemin, std::move(ecrivain), reglages);
}

}  // namespace ovrelia::service

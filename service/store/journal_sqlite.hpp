#pragma once
// Keeps SQLite's write-ahead log small while writes keep coming.
//
// The log only starts over from its beginning when a writer finds it wholly
// copied into the base and no reader still using it; under a steady stream of
// writes that never happens on its own, and the log would grow without end.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace ovrelia::service {

struct ReglagesJournal {
  // Past this many pages (4 KiB each), writers are held for the moment needed
  // to copy the log's last frames, so that the next writer restarts it.
  int pagesAvantRedemarrage = 4096;
  // Hard bound, enforced by the writer that crosses it, whatever the background
  // thread managed to do; also the size the log file is cut back to.
  int pagesPlafond = 16384;
  // How often the background thread copies the log into the base.
  std::chrono::milliseconds periode{100};
  // Longest wait for readers still on the old log while writers are held.
  std::chrono::milliseconds attenteLecteurs{25};
};

// Runs the log's checkpoints in a thread of its own until the returned object is
// released. `ecrivain` is the lock every writer of this base takes in turn.
std::shared_ptr<void> demarrerPointsDeControle(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain,
                                               const ReglagesJournal& reglages = {});

}  // namespace ovrelia::service

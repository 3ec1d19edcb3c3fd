#include "store/sqlite.hpp"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <unordered_map>

namespace ovrelia::service {
namespace {

class ConnexionSqlite final : public Connexion {
 public:
  ConnexionSqlite(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain) : ecrivain_(std::move(ecrivain)) {
    int rc = sqlite3_open_v2(chemin.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string m = db_ ? sqlite3_errmsg(db_) : "sqlite3_open_v2";
      sqlite3_close(db_);
      throw ErreurBase(ErreurBase::Genre::autre, "ouverture SQLite : " + m);
    }
    sqlite3_busy_timeout(db_, 15000);
    // WAL lets readers work while one writer commits; FULL syncs the log at every
    // commit, so an answered write survives a crash of the machine, not only of
    // the process.
    brut("PRAGMA journal_mode=WAL");
    brut("PRAGMA synchronous=FULL");
    brut("PRAGMA foreign_keys=ON");
    // Checkpoints run in the background (see PointsDeControle): done inside a
    // commit, they would stall the writes waiting behind it.
    brut("PRAGMA wal_autocheckpoint=0");
  }

  ~ConnexionSqlite() override {
    for (auto& [sql, st] : cache_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }

  Resultat executer(const std::string& sql, const Params& params) override {
    sqlite3_stmt* st = preparer(sql);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (std::size_t i = 0; i < params.size(); ++i) lier(st, static_cast<int>(i + 1), params[i]);

    Resultat r;
    const int colonnes = sqlite3_column_count(st);
    for (;;) {
      int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        echouer(rc);
      }
      Ligne l;
      l.champs.reserve(colonnes);
      for (int c = 0; c < colonnes; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL) {
          l.champs.emplace_back(std::nullopt);
        } else {
          auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          l.champs.emplace_back(std::string(t, sqlite3_column_bytes(st, c)));
        }
      }
      r.lignes.push_back(std::move(l));
    }
    r.modifiees = sqlite3_changes(db_);
    sqlite3_reset(st);
    return r;
  }

  void debuter(bool ecriture) override {
    if (!ecriture) return brut("BEGIN");
    std::unique_lock tour(*ecrivain_);
    brut("BEGIN IMMEDIATE");
    tour_ = std::move(tour);
  }
  void valider() override {
    brut("COMMIT");
    if (tour_.owns_lock()) tour_.unlock();
  }
  void annuler() noexcept override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (tour_.owns_lock()) tour_.unlock();
  }
  bool utilisable() const override { return true; }

 private:
  void brut(const char* sql) {
    char* erreur = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &erreur);
    if (rc != SQLITE_OK) {
      std::string m = erreur ? erreur : sqlite3_errstr(rc);
      sqlite3_free(erreur);
      throw ErreurBase(ErreurBase::Genre::autre, std::string("SQLite : ") + m);
    }
  }

  sqlite3_stmt* preparer(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    // SQLite reads ?N where PostgreSQL reads $N; statements hold no other '$'.
    std::string texte = sql;
    for (char& ch : texte)
      if (ch == '$') ch = '?';
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(db_, texte.c_str(), static_cast<int>(texte.size()), SQLITE_PREPARE_PERSISTENT,
                                &st, nullptr);
    if (rc != SQLITE_OK) echouer(rc);
    cache_.emplace(sql, st);
    return st;
  }

  static void lier(sqlite3_stmt* st, int i, const Param& p) {
    if (std::holds_alternative<std::nullptr_t>(p)) {
      sqlite3_bind_null(st, i);
    } else if (auto* n = std::get_if<std::int64_t>(&p)) {
      sqlite3_bind_int64(st, i, *n);
    } else {
      const auto& s = std::get<std::string>(p);
      sqlite3_bind_text64(st, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }

  [[noreturn]] void echouer(int rc) {
    int etendu = sqlite3_extended_errcode(db_);
    auto genre = (etendu == SQLITE_CONSTRAINT_UNIQUE || etendu == SQLITE_CONSTRAINT_PRIMARYKEY)
                     ? ErreurBase::Genre::unicite
                     : ErreurBase::Genre::autre;
    throw ErreurBase(genre, std::string("SQLite : ") + sqlite3_errmsg(db_) + " (" + std::to_string(rc) + ")");
  }

  sqlite3* db_ = nullptr;
  std::shared_ptr<std::mutex> ecrivain_;
  std::unique_lock<std::mutex> tour_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// Copies the write-ahead log into the base twice a second, beside the writers
// rather than in their way. Under a steady stream of writes the log would never
// start over and would keep growing: past a size, writers are held for a moment
// while the log is emptied.
class PointsDeControle {
 public:
  PointsDeControle(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain) : ecrivain_(std::move(ecrivain)) {
    if (sqlite3_open_v2(chemin.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      throw ErreurBase(ErreurBase::Genre::autre, "ouverture SQLite pour les points de contrôle");
    }
    sqlite3_busy_timeout(db_, 1000);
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
    while (!reveil_.wait_for(verrou, std::chrono::milliseconds(500), [this] { return arret_; })) {
      int pages = 0, copiees = 0;
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &pages, &copiees);
      if (pages > pagesAvantVidage) {
        // Catch up once more first, so that writers wait only for the last frames.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &pages, &copiees);
        std::lock_guard tour(*ecrivain_);
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &pages, &copiees);
      }
    }
  }

  static constexpr int pagesAvantVidage = 16384;  // 64 MiB of log with 4 KiB pages

  sqlite3* db_ = nullptr;
  std::shared_ptr<std::mutex> ecrivain_;
  std::mutex mutex_;
  std::condition_variable reveil_;
  bool arret_ = false;
  std::thread fil_;
};

}  // namespace

std::shared_ptr<void> demarrerPointsDeControle(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain) {
  return std::make_shared<PointsDeControle>(chemin, std::move(ecrivain));
}

void preparerFichierSqlite(const std::string& chemin) {
  if (chemin.empty()) throw std::invalid_argument("chemin SQLite vide");
  auto dossier = std::filesystem::path(chemin).parent_path();
  if (!dossier.empty()) std::filesystem::create_directories(dossier);
}

std::unique_ptr<Connexion> ouvrirSqlite(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain) {
  return std::make_unique<ConnexionSqlite>(chemin, std::move(ecrivain));
}

}  // namespace ovrelia::service

#include "store/sqlite.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <unordered_map>

namespace ovrelia::service {
namespace {

class ConnexionSqlite final : public Connexion {
 public:
  ConnexionSqlite(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain, const ReglagesJournal& reglages)
      : ecrivain_(std::move(ecrivain)), reglages_(reglages) {
    int rc = sqlite3_open_v2(chemin.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      std::string m = db_ ? sqlite3_errmsg(db_) : "sqlite3_open_v2";
      sqlite3_close(db_);
      throw ErreurBase(ErreurBase::Genre::autre, "ouverture SQLite : " + m);
    }
    sqlite3_busy_timeout(db_, attenteOrdinaireMs);
    // WAL lets readers work while one writer commits; FULL syncs the log at every
    // commit, so an answered write survives a crash of the machine, not only of
    // the process.
    brut("PRAGMA journal_mode=WAL");
    brut("PRAGMA synchronous=FULL");
    brut("PRAGMA foreign_keys=ON");
    // Checkpoints run in the background (journal_sqlite.hpp): done inside a
    // commit, they would stall the writes waiting behind it. The hook below is
    // only the backstop that keeps the log bounded if that thread falls behind.
    brut("PRAGMA wal_autocheckpoint=0");
    sqlite3_wal_hook(db_, &ConnexionSqlite::apresValidation, this);
    // After a burst, the log file is cut back to its bound when it restarts.
    const auto limite = static_cast<std::int64_t>(reglages_.pagesPlafond) * 4096;
    brut(("PRAGMA journal_size_limit=" + std::to_string(limite)).c_str());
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
  static constexpr int attenteOrdinaireMs = 15000;

  // Called by SQLite after each commit, the writer's turn still held: past the
  // bound, copy the whole log and wait (briefly) for its readers, so that the
  // next writer starts it over.
  static int apresValidation(void* moi, sqlite3* db, const char*, int pages) {
    auto* c = static_cast<ConnexionSqlite*>(moi);
    if (pages < c->reglages_.pagesPlafond) return SQLITE_OK;
    sqlite3_busy_timeout(db, static_cast<int>(c->reglages_.attenteLecteurs.count()));
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    sqlite3_busy_timeout(db, attenteOrdinaireMs);
    return SQLITE_OK;  // a busy checkpoint is retried by the next commit
  }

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
    int rc =
        sqlite3_prepare_v3(db_, texte.c_str(), static_cast<int>(texte.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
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
  ReglagesJournal reglages_;
  std::unique_lock<std::mutex> tour_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

void preparerFichierSqlite(const std::string& chemin) {
  if (chemin.empty()) throw std::invalid_argument("chemin SQLite vide");
  auto dossier = std::filesystem::path(chemin).parent_path();
  if (!dossier.empty()) std::filesystem::create_directories(dossier);
}

std::unique_ptr<Connexion> ouvrirSqlite(const std::string& chemin, std::shared_ptr<std::mutex> ecrivain,
                                        const ReglagesJournal& reglages) {
  return std::make_unique<ConnexionSqlite>(chemin, std::move(ecrivain), reglages);
}

}  // namespace ovrelia::service

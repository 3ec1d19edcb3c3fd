/*
 * Implements the Connexion interface over libpq, with one PGconn per object, opened in the
 * constructor and closed in the destructor. Every query in executer goes through a server-side
 * prepared statement cached by its SQL text, so each distinct text is prepared once per
 * connection. Parameters are sent as text, and results come back as text or null. Every libpq
 * result passes through verifier, which turns a failure into ErreurBase and tells unique-key
 * violations apart. Each path clears its PGresult before it throws or returns.
 */
#include "store/postgres.hpp"

#include <libpq-fe.h>

#include <cstring>
#include <unordered_map>

namespace ovrelia::service {
namespace {

// Notice processor that drops server notices instead of letting libpq write them to stderr.
void silence(void*, const char*) {}

class ConnexionPostgres final : public Connexion {
 public:
  explicit ConnexionPostgres(const std::string& adresse) {
    pg_ = PQconnectdb(adresse.c_str());
    // On failure the half-opened PGconn still holds the message, so it is copied before PQfinish
    // frees it.
    if (PQstatus(pg_) != CONNECTION_OK) {
      std::string m = PQerrorMessage(pg_);
      PQfinish(pg_);
      throw ErreurBase(ErreurBase::Genre::autre, "connexion PostgreSQL : " + m);
    }
    PQsetNoticeProcessor(pg_, silence, nullptr);
    // Fixes the client encoding, so that text sent and read is UTF-8 whatever the server's
    // default.
    brut("SET client_encoding = 'UTF8'");
  }

  ~ConnexionPostgres() override { PQfinish(pg_); }

  Resultat executer(const std::string& sql, const Params& params) override {
    const std::string& nom = preparer(sql);

    // textes owns the decimal form of integer parameters so that the pointers in valeurs stay
    // valid until PQexecPrepared runs; it is sized up front and never reallocates. A null
    // parameter keeps its nullptr, which libpq sends as SQL NULL.
    std::vector<std::string> textes(params.size());
    std::vector<const char*> valeurs(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (auto* n = std::get_if<std::int64_t>(&params[i])) {
        textes[i] = std::to_string(*n);
        valeurs[i] = textes[i].c_str();
      } else if (auto* s = std::get_if<std::string>(&params[i])) {
        valeurs[i] = s->c_str();
      }
    }
    // No lengths or formats are passed, so every parameter travels as text, and the final 0 asks
    // for text results.
    PGresult* res =
        PQexecPrepared(pg_, nom.c_str(), static_cast<int>(params.size()), valeurs.data(), nullptr, nullptr, 0);
    Resultat r;
    try {
      verifier(res);
      const int lignes = PQntuples(res), colonnes = PQnfields(res);
      r.lignes.reserve(lignes);
      for (int i = 0; i < lignes; ++i) {
        Ligne l;
        l.champs.reserve(colonnes);
        for (int c = 0; c < colonnes; ++c) {
          // Null cells become nullopt; the others are copied with their exact length from
          // PQgetlength.
          if (PQgetisnull(res, i, c)) l.champs.emplace_back(std::nullopt);
          else l.champs.emplace_back(std::string(PQgetvalue(res, i, c), PQgetlength(res, i, c)));
        }
        r.lignes.push_back(std::move(l));
      }
      // PQcmdTuples gives the affected row count as a string, which is empty for commands that
      // report none; 0 is stored in that case.
      const char* n = PQcmdTuples(res);
      r.modifiees = (n && *n) ? std::stoll(n) : 0;
    } catch (...) {
      PQclear(res);
      throw;
    }
    PQclear(res);
    return r;
  }

  // The read/write flag is ignored: read and write transactions start alike on this back end.
  void debuter(bool) override { brut("BEGIN"); }
  void valider() override { brut("COMMIT"); }
  // Rolls back only on a live connection with a transaction open, and clears the result unchecked,
  // so it never throws.
  void annuler() noexcept override {
    if (PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) != PQTRANS_IDLE) PQclear(PQexec(pg_, "ROLLBACK"));
  }
  bool utilisable() const override {
    return PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) == PQTRANS_IDLE;
  }
  // A transaction-scoped advisory lock: it is held until the surrounding COMMIT or rollback, so
  // concurrent migrators queue on it.
  void verrouillerMigration() override { brut("SELECT pg_advisory_xact_lock(874221)"); }

 private:
  void brut(const char* sql) {
    PGresult* res = PQexec(pg_, sql);
    try {
      verifier(res);
    } catch (...) {
      PQclear(res);
      throw;
    }
    PQclear(res);
  }

  // Statement names are 'o' followed by the cache size plus one (o1, o2, ...). A failed prepare
  // inserts nothing, so the next attempt reuses the same name.
  const std::string& preparer(const std::string& sql) {
    auto it = prepares_.find(sql);
    if (it != prepares_.end()) return it->second;
    std::string nom = std::to_string(prepares_.size() + 1);
    nom.insert(0, 1, 'o');
    PGresult* res = PQprepare(pg_, nom.c_str(), sql.c_str(), 0, nullptr);
    try {
      verifier(res);
    } catch (...) {
      PQclear(res);
      throw;
    }
    PQclear(res);
    return prepares_.emplace(sql, std::move(nom)).first->second;
  }

  void verifier(PGresult* res) {
    // A null result counts as fatal, and the message is then taken from the connection.
    auto statut = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (statut == PGRES_COMMAND_OK || statut == PGRES_TUPLES_OK) return;
    const char* etat = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // SQLSTATE 23505 is PostgreSQL's unique_violation and becomes Genre::unicite; every other
    // failure is autre.
    auto genre = (etat && std::strcmp(etat, "23505") == 0) ? ErreurBase::Genre::unicite : ErreurBase::Genre::autre;
    throw ErreurBase(genre, std::string("PostgreSQL : ") + PQerrorMessage(pg_));
  }

  PGconn* pg_ = nullptr;
  // Maps SQL text to its prepared-statement name, for the life of the connection.
  std::unordered_map<std::string, std::string> prepares_;
};

}  // namespace

std::unique_ptr<Connexion> ouvrirPostgres(const std::string& adresse) {
  return std::make_unique<ConnexionPostgres>(adresse);
}

}  // namespace ovrelia::service

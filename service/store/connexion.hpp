#pragma once
// One SQL connection, whatever the back end. Statements are written once in the
// SQL both back ends accept, with $1, $2 … placeholders; values are always bound,
// never pasted into the text.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace ovrelia::service {

using Param = std::variant<std::nullptr_t, std::int64_t, std::string>;
using Params = std::vector<Param>;

struct Ligne {
  std::vector<std::optional<std::string>> champs;

  bool nul(std::size_t i) const { return !champs.at(i).has_value(); }
  const std::string& texte(std::size_t i) const;
  std::int64_t entier(std::size_t i) const;
};

struct Resultat {
  std::vector<Ligne> lignes;
  std::int64_t modifiees = 0;  // rows changed by an INSERT/UPDATE/DELETE
};

class ErreurBase : public std::runtime_error {
 public:
  enum class Genre { autre, unicite };
  ErreurBase(Genre genre, const std::string& message) : std::runtime_error(message), genre(genre) {}
  Genre genre;
};

class Connexion {
 public:
  virtual ~Connexion() = default;
  virtual Resultat executer(const std::string& sql, const Params& params = {}) = 0;
  // A write transaction takes the write lock at once (SQLite) so that two writers
  // never deadlock upgrading a read lock.
  virtual void debuter(bool ecriture) = 0;
  virtual void valider() = 0;
  virtual void annuler() noexcept = 0;
  // False once the link to the server is lost: the pool then drops it.
  virtual bool utilisable() const = 0;
  // Serialises schema migrations between several services starting on one base.
  virtual void verrouillerMigration() {}
};

// Rolls back unless validated: an exception anywhere leaves nothing half-written.
class Transaction {
 public:
  Transaction(Connexion& c, bool ecriture) : c_(c) { c_.debuter(ecriture); }
  ~Transaction() {
    if (!fini_) c_.annuler();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void valider() {
    c_.valider();
    fini_ = true;
  }

 private:
  Connexion& c_;
  bool fini_ = false;
};

}  // namespace ovrelia::service

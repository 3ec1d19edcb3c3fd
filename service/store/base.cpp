/*
 * Holds the database connection pool and the row readers. Base::ouvrir picks SQLite or PostgreSQL
 * from the address prefix and applies the migrations on a first connection. For SQLite it also
 * starts a checkpoint task that shares one writer mutex with every connection. emprunter hands out
 * an idle connection, or opens a new one while fewer than maximum are open, and otherwise blocks;
 * a Pret gives its connection back through rendre when destroyed.
 */
#include "store/base.hpp"

#include <charconv>

#include "store/postgres.hpp"
#include "store/schema.hpp"
#include "store/sqlite.hpp"

namespace ovrelia::service {

// at() rejects an out-of-range column, and a SQL NULL throws ErreurBase.
const std::string& Ligne::texte(std::size_t i) const {
  const auto& c = champs.at(i);
  if (!c) throw ErreurBase(ErreurBase::Genre::autre, "valeur nulle inattendue");
  return *c;
}

std::int64_t Ligne::entier(std::size_t i) const {
  const std::string& t = texte(i);
  std::int64_t v = 0;
  auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be an integer; "12 " or "1.5" throws.
  if (ec != std::errc() || fin != t.data() + t.size())
    throw ErreurBase(ErreurBase::Genre::autre, "entier illisible dans la base");
  return v;
}

Base::Base(Fabrique fabrique, std::size_t maximum) : fabrique_(std::move(fabrique)), maximum_(maximum) {}

std::unique_ptr<Base> Base::ouvrir(const std::string& adresse, std::size_t maximum) {
  Fabrique fabrique;
  std::shared_ptr<std::mutex> ecrivain;
  // rfind at position 0 is a prefix test, so "sqlite:data/x.db" gives the path "data/x.db".
  if (adresse.rfind("sqlite:", 0) == 0) {
    std::string chemin = adresse.substr(7);
    preparerFichierSqlite(chemin);
    ecrivain = std::make_shared<std::mutex>();
    fabrique = [chemin, ecrivain] { return ouvrirSqlite(chemin, ecrivain); };
  } else if (adresse.rfind("postgresql://", 0) == 0 || adresse.rfind("postgres://", 0) == 0) {
    fabrique = [adresse] { return ouvrirPostgres(adresse); };
  } else {
    throw std::invalid_argument("base inconnue (attendu sqlite:chemin ou postgresql://…)");
  }
  auto base = std::make_unique<Base>(std::move(fabrique), maximum);
  {
    auto c = base->emprunter();
    appliquerMigrations(*c);
  }
  // ecrivain is set only for SQLite, so substr(7) here is the SQLite path.
  if (ecrivain) base->entretien_ = demarrerPointsDeControle(adresse.substr(7), ecrivain);
  return base;
}

Base::Pret::~Pret() {
  if (base_ && c_) base_->rendre(std::move(c_));
}

Base::Pret Base::emprunter() {
  std::unique_lock verrou(mutex_);
  // ouvertes_ counts every opened connection, lent or idle, so waiting stops when one is returned
  // or one may still be opened.
  disponible_.wait(verrou, [this] { return !libres_.empty() || ouvertes_ < maximum_; });
  if (!libres_.empty()) {
    auto c = std::move(libres_.back());
    libres_.pop_back();
    return Pret(*this, std::move(c));
  }
  // The slot is reserved before unlocking, so concurrent borrowers cannot exceed maximum while the
  // factory runs outside the lock. If opening fails, the slot is released and one waiter is woken.
  ++ouvertes_;
  verrou.unlock();
  try {
    return Pret(*this, fabrique_());
  } catch (...) {
    std::lock_guard g(mutex_);
    --ouvertes_;
    disponible_.notify_one();
    throw;
  }
}

void Base::rendre(std::unique_ptr<Connexion> c) {
  std::lock_guard g(mutex_);
  if (c->utilisable()) libres_.push_back(std::move(c));
  else --ouvertes_;  // a broken link is dropped; the next borrower opens a new one
  disponible_.notify_one();
}

}  // namespace ovrelia::service

#pragma once
// A pool of connections to one base, chosen by its address:
// "sqlite:chemin/fichier.db" or "postgresql://…".
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/connexion.hpp"

namespace ovrelia::service {

class Base {
 public:
  using Fabrique = std::function<std::unique_ptr<Connexion>()>;

  Base(Fabrique fabrique, std::size_t maximum);

  // Opens the base named by `adresse` and applies the schema migrations.
  static std::unique_ptr<Base> ouvrir(const std::string& adresse, std::size_t maximum);

  class Pret {
   public:
    Pret(Base& base, std::unique_ptr<Connexion> c) : base_(&base), c_(std::move(c)) {}
    Pret(Pret&&) = default;
    ~Pret();
    Connexion& operator*() { return *c_; }
    Connexion* operator->() { return c_.get(); }

   private:
    Base* base_;
    std::unique_ptr<Connexion> c_;
  };

  Pret emprunter();

 private:
  void rendre(std::unique_ptr<Connexion> c);

  std::shared_ptr<void> entretien_;  // background upkeep of the base, if any
  Fabrique fabrique_;
  std::size_t maximum_;
  std::size_t ouvertes_ = 0;
  std::vector<std::unique_ptr<Connexion>> libres_;
  std::mutex mutex_;
  std::condition_variable disponible_;
};

}  // namespace ovrelia::service

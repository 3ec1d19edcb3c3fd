// What the workspace needs from its host: a key-value storage, a clock, fresh
// ids and a log. The page implements them over IndexedDB (localStorage when it
// cannot be opened), Date and crypto.randomUUID; native code with a file or
// memory and the system clock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

class Stockage {
 public:
  virtual ~Stockage() = default;
  // False when the storage cannot be used at all (the stores then live in memory only).
  virtual bool disponible() const { return true; }
  virtual std::optional<std::string> lire(const std::string& cle) = 0;
  // False when the write failed (storage full, unavailable); the caller keeps its state.
  virtual bool ecrire(const std::string& cle, const std::string& valeur) = 0;
  virtual void effacer(const std::string& cle) = 0;
  virtual std::vector<std::string> cles() = 0;
};

struct Ports {
  Stockage* stockage = nullptr;
  std::function<std::string()> maintenant;  // ISO-8601 UTC with milliseconds
  std::function<std::string()> nouvelId;    // random UUID
  std::function<void(const std::string&)> journal = [](const std::string&) {};
  // False: every change is written at once. True: a change only marks its
  // store and the host calls Espace::ecrireEnAttente, so that a burst of
  // changes costs one serialisation of the store instead of one per change.
  bool ecritureDifferee = false;
  // Name of the library a first start creates, in the interface language of that moment.
  std::string nomBibliothequeParDefaut = "Bibliothèque principale";
};

}  // namespace ovrelia

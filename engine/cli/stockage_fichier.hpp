// A workspace kept in one file: a JSON object from storage key to the text
// stored under it, exactly what the page's localStorage holds. Every write
// replaces the file atomically (temporary file, then rename).
#pragma once

#include "workspace/ports.hpp"

#include <map>
#include <string>

namespace ovrelia {

class StockageFichier : public Stockage {
 public:
  // Reads the file when it exists; throws std::runtime_error when it is not a workspace file.
  explicit StockageFichier(std::string chemin);

  std::optional<std::string> lire(const std::string& cle) override;
  bool ecrire(const std::string& cle, const std::string& valeur) override;
  void effacer(const std::string& cle) override;
  std::vector<std::string> cles() override;

 private:
  bool enregistrer();

  std::string chemin_;
  std::map<std::string, std::string> valeurs_;
};

// Host ports of native tools: system clock and random UUIDs.
std::string horodatageUtc();
std::string uuidAleatoire();

}  // namespace ovrelia

// A storage held in memory, for tests and for hosts without persistence. It
// can be told to refuse writes (a full storage) or to be unavailable.
#pragma once

#include "workspace/ports.hpp"

#include <map>

namespace ovrelia {

class StockageMemoire : public Stockage {
 public:
  bool disponible() const override { return disponible_; }
  std::optional<std::string> lire(const std::string& cle) override;
  bool ecrire(const std::string& cle, const std::string& valeur) override;
  void effacer(const std::string& cle) override;
  std::vector<std::string> cles() override;

  void simulerPlein(bool plein) { plein_ = plein; }
  void simulerIndisponible() { disponible_ = false; }
  std::map<std::string, std::string>& contenu() { return valeurs_; }
  int ecritures() const { return ecritures_; }

 private:
  std::map<std::string, std::string> valeurs_;
  bool plein_ = false;
  bool disponible_ = true;
  int ecritures_ = 0;
};

}  // namespace ovrelia

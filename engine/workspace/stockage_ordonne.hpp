// The storage as seen by everything beside the stores (the sync's keys, the
// purge mark): every write or removal first writes the stores' waiting
// changes, so that the medium never holds a sync key, or a purge mark, that is
// newer than the stores it describes (the sign-out's "aucune" after the
// emptied stores, the known versions after the documents they name).
#pragma once

#include "workspace/ports.hpp"

#include <functional>
#include <utility>

namespace ovrelia {

class StockageOrdonne : public Stockage {
 public:
  StockageOrdonne(Stockage& hote, std::function<void()> avantEcriture)
      : hote_(hote), avantEcriture_(std::move(avantEcriture)) {}

  bool disponible() const override { return hote_.disponible(); }
  std::optional<std::string> lire(const std::string& cle) override { return hote_.lire(cle); }
  bool ecrire(const std::string& cle, const std::string& valeur) override {
    avantEcriture_();
    return hote_.ecrire(cle, valeur);
  }
  void effacer(const std::string& cle) override {
    avantEcriture_();
    hote_.effacer(cle);
  }
  std::vector<std::string> cles() override { return hote_.cles(); }

 private:
  Stockage& hote_;
  std::function<void()> avantEcriture_;
};

}  // namespace ovrelia

/*
 * Implements the in-memory storage over an ordered map. Each operation first checks availability,
 * so an unavailable storage reads as empty, lists no keys and ignores removals. A full storage
 * refuses writes, and only accepted writes are counted.
 */
#include "workspace/stockage_memoire.hpp"

namespace ovrelia {

std::optional<std::string> StockageMemoire::lire(const std::string& cle) {
  if (!disponible_) return std::nullopt;
  auto it = valeurs_.find(cle);
  if (it == valeurs_.end()) return std::nullopt;
  return it->second;
}

bool StockageMemoire::ecrire(const std::string& cle, const std::string& valeur) {
  if (!disponible_ || plein_) return false;
  valeurs_[cle] = valeur;
  ++ecritures_;
  return true;
}

void StockageMemoire::effacer(const std::string& cle) {
  if (disponible_) valeurs_.erase(cle);
}

std::vector<std::string> StockageMemoire::cles() {
  std::vector<std::string> out;
  if (!disponible_) return out;
  // Keys come out in the map's sorted order.
  for (const auto& [cle, _] : valeurs_) out.push_back(cle);
  return out;
}

}  // namespace ovrelia

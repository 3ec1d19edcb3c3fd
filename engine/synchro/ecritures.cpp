/*
 * Caches a fingerprint per document identifier and builds the writes a send makes. Empreintes::de
 * recomputes a fingerprint only when the cached content fails memeValeur. ecrituresAFaire keeps
 * the local documents whose fingerprint differs from the known one, then adds deletions, each
 * group ordered by type rank.
 */
#include "synchro/ecritures.hpp"

#include "synchro/empreinte.hpp"

#include <algorithm>

namespace ovrelia {

const std::string& Empreintes::de(const std::string& id, const Valeur& contenu, std::size_t tailleProbable) {
  auto it = cache_.find(id);
  if (it != cache_.end() && it->second.first.memeValeur(contenu)) return it->second.second;
  // A new version of a document is about as long as the one before.
  if (it != cache_.end()) tailleProbable = std::max(tailleProbable, it->second.second.size());
  auto& entree = cache_[id];
  entree = {contenu, empreinteDocument(contenu, tailleProbable)};
  return entree.second;
}

void Empreintes::retenir(const std::string& id, const Valeur& contenu, std::string e) {
  cache_[id] = {contenu, std::move(e)};
}

void Empreintes::garderSeulement(const Documents& documents) {
  std::erase_if(cache_, [&](const auto& entree) { return !documents.contains(entree.first); });
}

std::vector<Ecriture> ecrituresAFaire(const Documents& locaux, const Connus& connus, Empreintes& empreintes) {
  auto rang = [](const std::string& id) { return rangDuType(typeEtCle(id).first); };
  std::vector<Ecriture> contenus;
  for (const auto& [id, contenu] : locaux) {
    const std::string& e = empreintes.de(id, contenu);
    auto connu = connus.find(id);
    // Unchanged documents are skipped. A document unknown to the service is sent with version 0.
    if (connu != connus.end() && connu->second.empreinte == e) continue;
    contenus.push_back({id, contenu, connu == connus.end() ? 0 : connu->second.version, e});
  }
  std::vector<Ecriture> suppressions;
  for (const auto& [id, connu] : connus) {
    // Skipped when the document is still held locally, already recorded as deleted (fingerprint
    // "null"), or of a type this workspace does not hold (rank -1).
    if (locaux.contains(id) || connu.empreinte == "null" || rang(id) < 0) continue;
    suppressions.push_back({id, Valeur(), connu.version, "null"});
  }
  // Identifiers are already in key order within a type; only the types need ordering.
  auto parType = [&](const Ecriture& a, const Ecriture& b) { return rang(a.id) < rang(b.id); };
  // A stable sort keeps the key order within each type. Contents then precede all deletions.
  std::stable_sort(contenus.begin(), contenus.end(), parType);
  std::stable_sort(suppressions.begin(), suppressions.end(), parType);
  contenus.insert(contenus.end(), suppressions.begin(), suppressions.end());
  return contenus;
}

}  // namespace ovrelia

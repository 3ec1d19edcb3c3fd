// Finding a member of a large object (the nodes of a take-off, its child
// lists) by id, many times in one computation. The index is a flat table of
// positions addressed by a hash of each id: a lookup reads one or two slots
// of the table, which stays in cache where the members do not, and only a
// slot whose tag matches compares the id with the index's own copy of the
// texts, packed together, not with the member names spread over the
// document's memory.
// Unlike a node-based hash map it allocates once; unlike a binary search it
// does not walk a dozen dependent places per lookup.
#pragma once

#include "core/valeur.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// The first eight bytes of an id as a number in the same order as the text.
inline std::uint64_t prefixeId(std::string_view id) {
  std::uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i) p = (p << 8) | (i < id.size() ? static_cast<unsigned char>(id[i]) : 0u);
  return p;
}

class IndexParId {
 public:
  IndexParId() = default;
  // Positions are those in `ids`; the texts are copied.
  explicit IndexParId(const std::vector<std::string_view>& ids);

  // Built an id at a time, e.g. while a document's ids are read (and in
  // cache): positions in the order of `ajouter`, lookups once `indexer` ran.
  void reserver(std::size_t ids, std::size_t octets);
  void ajouter(std::string_view id);
  void indexer();

  // Position of `id` among the ids given, or -1. Inline: it runs once per
  // child of every poste.
  std::ptrdiff_t position(std::string_view id) const {
    if (cases_.empty()) return -1;
    const std::uint64_t h = hacher(id);
    return chercher(id, h, cases_[h >> decalage_]);
  }
  // The positions of `n` ids, -1 for those absent, kLot at a time: every id
  // of a batch is hashed and its first slot read before any is compared, so
  // that the cache misses of a batch overlap instead of following one another.
  static constexpr std::size_t kLot = 16;
  void positions(const std::string_view* ids, std::size_t n, std::ptrdiff_t* sortie) const {
    if (cases_.empty()) {
      for (std::size_t j = 0; j < n; ++j) sortie[j] = -1;
      return;
    }
    std::uint64_t h[kLot];
    std::uint64_t premiere[kLot];
    for (std::size_t debut = 0; debut < n; debut += kLot) {
      const std::size_t m = n - debut < kLot ? n - debut : kLot;
      for (std::size_t j = 0; j < m; ++j) h[j] = hacher(ids[debut + j]);
      for (std::size_t j = 0; j < m; ++j) premiere[j] = cases_[h[j] >> decalage_];
      for (std::size_t j = 0; j < m; ++j) sortie[debut + j] = chercher(ids[debut + j], h[j], premiere[j]);
    }
  }
  std::size_t taille() const { return cases_.empty() ? 0 : debuts_.size() - 1; }
  bool vide() const { return taille() == 0; }

 private:
  static constexpr std::uint64_t kVide = ~std::uint64_t{0};
  // Of every byte, eight at a time: ids that share a long prefix ("ligne-0001",
  // "ligne-0002") must not share a slot.
  static std::uint64_t hacher(std::string_view id) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ id.size();
    std::size_t i = 0;
    for (; i + 8 <= id.size(); i += 8) {
      std::uint64_t mot;
      std::memcpy(&mot, id.data() + i, 8);
      h = (h ^ mot) * 0xbf58476d1ce4e5b9ULL;
      h ^= h >> 31;
    }
    std::uint64_t reste = 0;
    if (i < id.size()) std::memcpy(&reste, id.data() + i, id.size() - i);
    h = (h ^ reste) * 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
    return h * 0x9e3779b97f4a7c15ULL;
  }
  // The probe from the id's first slot, whose content the caller read.
  std::ptrdiff_t chercher(std::string_view id, std::uint64_t h, std::uint64_t contenu) const {
    const std::uint32_t etiquette = static_cast<std::uint32_t>(h);
    for (std::size_t c = h >> decalage_;; c = (c + 1) & masque_, contenu = cases_[c]) {
      if (contenu == kVide) return -1;
      const auto i = static_cast<std::uint32_t>(contenu);
      if (static_cast<std::uint32_t>(contenu >> 32) == etiquette && memesOctets(texte(i), id)) {
        return static_cast<std::ptrdiff_t>(i);
      }
    }
  }
  std::string_view texte(std::size_t i) const {
    return std::string_view(textes_.data() + debuts_[i], debuts_[i + 1] - debuts_[i]);
  }

  std::string textes_;                   // every id, end to end
  std::vector<std::size_t> debuts_;      // where each starts in textes_, then the end
  std::vector<std::uint64_t> hachages_;  // of each id, until indexed
  std::vector<std::uint64_t> cases_;     // tag (32 bits of the hash) << 32 | position, or kVide
  std::size_t masque_ = 0;
  unsigned decalage_ = 64;
};

}  // namespace ovrelia

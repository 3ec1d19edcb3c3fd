/*
 * Builds the index from the header: ajouter packs each id into one text and records its start
 * offset and hash, then indexer places every position in an open-addressed table by linear
 * probing. The required order is reserver, ajouter for each id, then indexer; lookups made before
 * indexer return -1.
 */
#include "core/index_par_id.hpp"

#include <stdexcept>

namespace ovrelia {

IndexParId::IndexParId(const std::vector<std::string_view>& ids) {
  std::size_t octets = 0;
  for (std::string_view id : ids) octets += id.size();
  reserver(ids.size(), octets);
  for (std::string_view id : ids) ajouter(id);
  indexer();
}

void IndexParId::reserver(std::size_t ids, std::size_t octets) {
  textes_.reserve(octets);
  debuts_.reserve(ids + 1);
  hachages_.reserve(ids);
}

void IndexParId::ajouter(std::string_view id) {
  // Positions stay below 2^31 - 1, so they fit the slot's low 32 bits and no filled slot can equal
  // kVide.
  if (debuts_.size() >= kVide >> 33) throw std::length_error("too many ids for one index");
  debuts_.push_back(textes_.size());
  textes_ += id;
  hachages_.push_back(hacher(id));
}

void IndexParId::indexer() {
  const std::size_t n = hachages_.size();
  if (n == 0) return;
  // This closing offset gives the last id its length in texte.
  debuts_.push_back(textes_.size());
  // At most half full: a lookup rarely reads more than two slots.
  std::size_t taille = 2;
  decalage_ = 63;
  while (taille < 2 * n) taille <<= 1, --decalage_;
  masque_ = taille - 1;
  cases_.assign(taille, kVide);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t h = hachages_[i];
    std::size_t c = h >> decalage_;
    while (cases_[c] != kVide) c = (c + 1) & masque_;
    cases_[c] = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(h)) << 32) | i;
  }
  // The table keeps 32 bits of each hash as a tag, so the full hashes can be freed.
  hachages_ = {};
}

}  // namespace ovrelia

// Finding a member of a large object (the nodes of a take-off, its child
// lists) by id, many times in one computation. The ids come in the object's
// own order (sorted by text); the search runs over their first eight bytes
// alone, held in a compact array that stays in cache where the members do
// not, and only an equal prefix looks at the texts. Cheaper to build and to
// search than a hash map of the same ids, which allocates a node per id.
#pragma once

#include "core/valeur.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
  // `ids` sorted by text in byte order, as an object's members are; the views
  // must outlive the index.
  explicit IndexParId(std::vector<std::string_view> ids);
  // The same with their prefixes (`prefixeId`) already taken, e.g. while the texts were in cache.
  IndexParId(std::vector<std::string_view> ids, std::vector<std::uint64_t> prefixes);

  // Position of `id` among the ids given, or -1. Inline: it runs once per
  // child of every poste.
  std::ptrdiff_t position(std::string_view id) const {
    const std::uint64_t p = prefixeId(id);
    auto premier = std::lower_bound(prefixes_.begin(), prefixes_.end(), p);
    for (auto it = premier; it != prefixes_.end() && *it == p; ++it) {
      std::size_t i = static_cast<std::size_t>(it - prefixes_.begin());
      if (memesOctets(ids_[i], id)) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
  }
  std::size_t taille() const { return ids_.size(); }
  bool vide() const { return ids_.empty(); }

 private:
  std::vector<std::uint64_t> prefixes_;
  std::vector<std::string_view> ids_;
};

}  // namespace ovrelia

#include "core/index_par_id.hpp"

namespace ovrelia {

IndexParId::IndexParId(std::vector<std::string_view> ids) : ids_(std::move(ids)) {
  prefixes_.reserve(ids_.size());
  for (std::string_view id : ids_) prefixes_.push_back(prefixeId(id));
}

IndexParId::IndexParId(std::vector<std::string_view> ids, std::vector<std::uint64_t> prefixes)
    : prefixes_(std::move(prefixes)), ids_(std::move(ids)) {}

}  // namespace ovrelia

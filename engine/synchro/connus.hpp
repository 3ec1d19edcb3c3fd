// Known documents: for each identifier, the last version the service
// confirmed or sent and the fingerprint of its content at that version.
// Kept across runs as a JSON array of [identifier, {version, empreinte}].
#pragma once

#include "core/valeur.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

inline constexpr const char* kCleConnus = "ovrelia.synchro.connus";

struct Connu {
  long long version = 0;
  std::string empreinte;
  friend bool operator==(const Connu&, const Connu&) = default;
};
using Connus = std::map<std::string, Connu, std::less<>>;

std::string connusEnJson(const Connus& connus);
// Unreadable text reads as nothing known; malformed entries are skipped.
Connus connusDepuisJson(std::string_view texte);

// A document version: a non-negative integer, none for anything else.
std::optional<long long> versionDe(const Valeur& v);

}  // namespace ovrelia

#pragma once
// Instants are milliseconds since 1970 (UTC) inside; ISO-8601 text outside.
#include <cstdint>
#include <string>

namespace ovrelia::service {

std::int64_t maintenantMs();
std::string enIso(std::int64_t ms);  // 2024-05-01T08:30:00.000Z

}  // namespace ovrelia::service

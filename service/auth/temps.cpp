/*
 * Reads the system clock in milliseconds since 1970 and formats such instants as UTC ISO-8601 text
 * with millisecond precision.
 */
#include "auth/temps.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ovrelia::service {

std::int64_t maintenantMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string enIso(std::int64_t ms) {
  std::time_t s = static_cast<std::time_t>(ms / 1000);
  std::tm t{};
  // gmtime_r gives the UTC fields of the whole seconds; the milliseconds come from ms % 1000, so
  // 1714552200123 ends in .123.
  gmtime_r(&s, &t);
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms % 1000));
  return tampon;
}

}  // namespace ovrelia::service

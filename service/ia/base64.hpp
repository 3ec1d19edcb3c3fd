#pragma once
// Standard Base64 (RFC 4648, with = padding) of a whole byte string.
#include <string>
#include <string_view>

namespace ovrelia::service {

std::string base64(std::string_view octets);

}  // namespace ovrelia::service

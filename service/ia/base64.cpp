#include "ia/base64.hpp"

namespace ovrelia::service {

std::string base64(std::string_view octets) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  s.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Whole groups of three bytes, then the padded tail: the text never depends on how the input was sliced.
  for (; i + 3 <= octets.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(octets[i]) << 16 | static_cast<unsigned char>(octets[i + 1]) << 8 |
                       static_cast<unsigned char>(octets[i + 2]);
    s += alphabet[n >> 18 & 63];
    s += alphabet[n >> 12 & 63];
    s += alphabet[n >> 6 & 63];
    s += alphabet[n & 63];
  }
  const std::size_t reste = octets.size() - i;
  if (reste) {
    unsigned n = static_cast<unsigned char>(octets[i]) << 16;
    if (reste == 2) n |= static_cast<unsigned char>(octets[i + 1]) << 8;
    s += alphabet[n >> 18 & 63];
    s += alphabet[n >> 12 & 63];
    s += reste == 2 ? alphabet[n >> 6 & 63] : '=';
    s += '=';
  }
  return s;
}

}  // namespace ovrelia::service

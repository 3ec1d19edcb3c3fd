/*
 * Makes the random secrets and identifiers of the auth service with libsodium: tokens as base64url
 * text, their SHA-256 fingerprints as lowercase hex, and version-4 UUIDs.
 */
#include "auth/jetons.hpp"

#include <sodium.h>

#include <array>

namespace ovrelia::service {

std::string nouveauJeton() {
  std::array<unsigned char, 32> octets;
  randombytes_buf(octets.data(), octets.size());
  // The encoded length includes the terminating null, so the text is sized with room for it and
  // then trimmed at the first null; 32 bytes give 43 characters.
  std::string texte(sodium_base64_ENCODED_LEN(octets.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(texte.data(), texte.size(), octets.data(), octets.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  texte.resize(texte.find('\0'));
  return texte;
}

std::string empreinteJeton(const std::string& jeton) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> h;
  crypto_hash_sha256(h.data(), reinterpret_cast<const unsigned char*>(jeton.data()), jeton.size());
  // One extra byte holds the null that sodium_bin2hex writes; pop_back drops it, leaving 64 hex
  // characters.
  std::string hex(h.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), h.data(), h.size());
  hex.pop_back();
  return hex;
}

std::string nouvelIdentifiant() {
  std::array<unsigned char, 16> o;
  randombytes_buf(o.data(), o.size());
  // Sets the version nibble to 4 and the two variant bits to 10, as random version-4 UUIDs
  // require.
  o[6] = (o[6] & 0x0f) | 0x40;
  o[8] = (o[8] & 0x3f) | 0x80;
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < o.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[o[i] >> 4];
    s += hex[o[i] & 0x0f];
  }
  return s;
}

}  // namespace ovrelia::service

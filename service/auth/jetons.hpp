#pragma once
// Secrets given to clients (session and invitation tokens) are random 256-bit
// values; the base keeps only their SHA-256, so a copy of it opens nothing.
#include <string>

namespace ovrelia::service {

std::string nouveauJeton();                            // 32 random bytes, base64url without padding
std::string empreinteJeton(const std::string& jeton);  // SHA-256 in hex
std::string nouvelIdentifiant();                       // random UUID (version 4)

}  // namespace ovrelia::service

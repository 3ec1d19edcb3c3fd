#pragma once
// Passwords are kept only as argon2id hashes (libsodium's encoded form).
#include <string>

namespace ovrelia::service {

void initialiserSodium();
std::string hacherMotDePasse(const std::string& motDePasse);
bool verifierMotDePasse(const std::string& hache, const std::string& motDePasse);

}  // namespace ovrelia::service

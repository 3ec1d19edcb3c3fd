#pragma once
// Passwords are kept only as argon2id hashes (libsodium's encoded form).
#include <stdexcept>
#include <string>

namespace ovrelia::service {

// Too many hashes already waiting: the caller is told to come back (503).
struct HachageSature : std::runtime_error {
  HachageSature() : std::runtime_error("file des hachages pleine") {}
};

void initialiserSodium();
std::string hacherMotDePasse(const std::string& motDePasse);
bool verifierMotDePasse(const std::string& hache, const std::string& motDePasse);
// The same work as a check, for an address without an account: its answer takes as long.
void verifierFactice(const std::string& motDePasse);

}  // namespace ovrelia::service

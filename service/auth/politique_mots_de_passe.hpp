#pragma once
// What a new password must be: long enough, not blank or one repeated
// character, and not among the passwords tried first by anyone guessing.
#include <string>

namespace ovrelia::service {

constexpr std::size_t kLongueurMinimaleMotDePasse = 10;

bool motDePasseAdmis(const std::string& motDePasse);

}  // namespace ovrelia::service

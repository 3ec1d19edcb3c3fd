/*
 * Decides whether a new password is admitted. It must count at least the minimum number of
 * characters, must not be only whitespace or one repeated byte, and must not match a fixed set of
 * common passwords, ignoring ASCII case. The checks stop at the first failure.
 */
#include "auth/politique_mots_de_passe.hpp"

#include <algorithm>
#include <set>
#include <string_view>

namespace ovrelia::service {
namespace {

// The most common passwords of ten characters or more in public leak lists,
// and local variants; compared without case.
const std::set<std::string_view> courants = {
    "0123456789",    "1234567890",   "0987654321",   "9876543210",  "12345678910",  "123456789a",       "a123456789",
    "1q2w3e4r5t",    "1qaz2wsx3edc", "qwertyuiop",   "azertyuiop",  "qwerty1234",   "azerty1234",       "1234qwer",
    "password123",   "password1234", "passw0rd123",  "motdepasse",  "motdepasse1",  "motdepasse123",    "azerty123456",
    "qwerty123456",  "1111111111",   "1234512345",   "abcdefghij",  "abcd123456",   "abc1234567",       "iloveyou12",
    "football123",   "baseball12",   "superman12",   "princess12",  "sunshine12",   "welcome123",       "letmein123",
    "administrator", "admin12345",   "admin123456",  "changeme123", "qazwsxedcr",   "zaq12wsx34",       "monkey1234",
    "dragon1234",    "bienvenue1",   "bienvenue123", "soleil1234",  "jetaime123",   "marseille13",      "ovrelia123",
    "ovrelia2024",   "ovrelia2025",  "ovrelia2026",  "chantier123", "btp1234567",   "entreprise1",      "123456789012",
    "1234567890a",   "qwertyuiop1",  "azertyuiop1",  "mot2passe12", "123123123123", "1231231231",       "0000000000",
    "1212121212",    "1122334455",   "5555555555",   "aaaaaaaaaa",  "abcabcabca",   "passwordpassword", "trustno1234",
    "starwars12",    "pokemon1234",  "samsung123",   "computer12",  "internet12",   "secret1234",       "abidjan2024",
    "dakar12345",    "senegal123",   "cameroun123",  "cotedivoire",
};

// Lowers ASCII letters only and leaves the bytes of other UTF-8 characters as they are, so the
// comparison with the set ignores only ASCII case.
std::string minuscules(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "été" is five
// bytes but three characters, so the length rule is judged in characters, not bytes.
std::size_t caracteres(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

bool motDePasseAdmis(const std::string& m) {
  if (caracteres(m) < kLongueurMinimaleMotDePasse) return false;
  // Refuses a value made only of spaces, tabs and line breaks, whatever its length.
  if (m.find_first_not_of(" \t\r\n") == std::string::npos) return false;
  // front() is read only after the length check has ruled out an empty string; a string of one
  // repeated byte, such as ten 'a', is refused.
  if (m.find_first_not_of(m.front()) == std::string::npos) return false;
  // The set is searched with the lowered text, so "AZERTYUIOP" is refused like "azertyuiop".
  return !courants.count(minuscules(m));
}

}  // namespace ovrelia::service

// The operating system's credential store, seen by the command bridge.
// Each platform provides one (Linux: the Secret Service through libsecret).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ovrelia::bureau {

// The two entries the host keeps, under the application identifier.
inline constexpr std::string_view compteSession = "session";
inline constexpr std::string_view compteIa = "ia_config";

// A failure of the store; what() is the store's own error text.
struct ErreurMagasin : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class MagasinSecrets {
 public:
  virtual ~MagasinSecrets() = default;

  // The stored text, or nothing when the entry does not exist.
  virtual std::optional<std::string> lire(std::string_view compte) = 0;
  // Creates or replaces the entry.
  virtual void ecrire(std::string_view compte, std::string_view secret) = 0;
  // Removing an entry that does not exist is not an error.
  virtual void effacer(std::string_view compte) = 0;
};

}  // namespace ovrelia::bureau

// The credential store on Linux: the Secret Service (GNOME Keyring, KWallet)
// through libsecret. Entries are found by the attributes service and account.
#pragma once

#include <string>

#include "identite.hpp"
#include "secrets/magasin_secrets.hpp"

namespace ovrelia::bureau {

class MagasinLibsecret final : public MagasinSecrets {
 public:
  explicit MagasinLibsecret(std::string service = std::string(identifiantApplication));

  std::optional<std::string> lire(std::string_view compte) override;
  void ecrire(std::string_view compte, std::string_view secret) override;
  void effacer(std::string_view compte) override;

 private:
  std::string service_;
};

}  // namespace ovrelia::bureau

// The command bridge: the only native facility the page may call. A message
// names one of six commands and its named arguments; the answer is JSON:
//   {"commande": "jeton_ecrire", "arguments": {"jeton": "..."}}
//   -> {"ok": true, "valeur": null}  or  {"ok": false, "erreur": "..."}
#pragma once

#include <string>
#include <string_view>

#include "secrets/magasin_secrets.hpp"

namespace ovrelia::bureau {

class Pont {
 public:
  explicit Pont(MagasinSecrets& magasin) : magasin_(magasin) {}

  // Never throws: a refused message or a store failure is an error answer.
  std::string traiter(std::string_view message) const;

 private:
  MagasinSecrets& magasin_;
};

}  // namespace ovrelia::bureau

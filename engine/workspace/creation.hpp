// Creating an affaire with what it receives at birth, as one step: its
// registry record, its country's VAT when the company's differs, its price
// library and its first take-off. Everything is checked before anything is
// written, so a refused creation leaves no trace.
#pragma once

#include "core/valeur.hpp"
#include "workspace/espace.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ovrelia {

// Why a creation was refused: `code` with the field it is about.
//   champInvalide      a field breaks the record's rules (champ: nom, client, pays, devise, dateLimiteRemise)
//   paysInconnu        the country is not in the country table (champ: pays)
//   bibliothequeInconnue                                   (champ: bibliotheque)
//   modeleInconnu      no such built-in or company template (champ: modele)
//   corpsRequis        the trades template with no trade chosen (champ: corps)
struct RefusCreation {
  std::string code;
  std::string champ;
};

struct CreationReglee {
  std::string id;  // empty when refused
  std::optional<RefusCreation> refus;
};

// `champs`: nom, client, pays, devise, dateLimiteRemise; a missing country is
// the company's, a missing currency the country's. `bibliotheque`: the
// library assigned to the affaire, none for project prices only. `modele`:
// null, {cle, corps?, traductions?} for a built-in template or {entreprise: id}
// for a company one.
CreationReglee creerAffaireReglee(Espace& espace, const Valeur& champs, std::optional<std::string_view> bibliotheque,
                                  const Valeur& modele);

}  // namespace ovrelia

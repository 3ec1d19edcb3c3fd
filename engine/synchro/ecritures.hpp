// The writes a send makes: every local document whose fingerprint differs
// from the known one, then the deletions of known documents no longer held,
// in the order the service expects to receive them.
#pragma once

#include "core/valeur.hpp"
#include "synchro/connus.hpp"
#include "synchro/documents.hpp"

#include <string>
#include <vector>

namespace ovrelia {

// Fingerprints remembered against the identity of each document, so that a
// send after a small edit only serialises the documents that changed.
class Empreintes {
 public:
  // `tailleProbable`: the expected length of the text (see empreinteDocument).
  const std::string& de(const std::string& id, const Valeur& contenu, std::size_t tailleProbable = 0);
  void retenir(const std::string& id, const Valeur& contenu, std::string empreinte);
  // Forgets the documents no longer held.
  void garderSeulement(const Documents& documents);

 private:
  std::map<std::string, std::pair<Valeur, std::string>, std::less<>> cache_;
};

struct Ecriture {
  std::string id;
  Valeur contenu;         // null: a deletion
  long long version = 0;  // the known version, 0 when none
  std::string empreinte;  // of `contenu`
};

std::vector<Ecriture> ecrituresAFaire(const Documents& locaux, const Connus& connus, Empreintes& empreintes);

}  // namespace ovrelia

// The merge made when the sync starts on an organisation: what the machine
// holds, what the service holds and what was known at the last exchange give
// the documents to put in the stores, the new known documents and the local
// contents to set aside in backups.
#pragma once

#include "core/valeur.hpp"
#include "synchro/connus.hpp"
#include "synchro/documents.hpp"
#include "synchro/ecritures.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct DocumentVersionne {
  long long version = 0;
  Valeur contenu;
};
// What the service holds: identifier → version and content.
using DocumentsService = std::map<std::string, DocumentVersionne, std::less<>>;

struct Sauvegarde {
  std::string raison;  // "conflit <identifier>" or "donnees-locales"
  Valeur contenu;
};

struct Depart {
  Documents aAppliquer;
  Connus connus;
  std::vector<Sauvegarde> sauvegardes;
  // The machine held another organisation's documents (or was signed out):
  // the tabs and the last-import record go with them.
  bool viderOngletsEtImport = false;
  // The known documents are the previous ones, version for version: nothing to write again.
  bool connusInchanges = false;
};

// `organisationEnCache`: the organisation whose documents the stores hold,
// "aucune" after a sign-out, none on a machine that never synchronised.
// `precedents`: the known documents of the last run, used only when the
// stores hold this very organisation's documents; their fingerprints (the
// text of every document) move into the result rather than being copied.
// `garderLesChangements` false: the local changes were made under a role
// that edits nothing; the service's content wins and they are set aside
// ("lecture-seule <identifier>").
Depart fusionnerAuDepart(const DocumentsService& service, const Documents& locaux,
                         const std::optional<std::string>& organisationEnCache, std::string_view organisation,
                         Connus precedents, Empreintes& empreintes, bool garderLesChangements = true);

// Every local document, for a "donnees-locales" backup.
Valeur toutesLesDonnees(const Documents& locaux);
bool registreAvecAffaire(const Documents& locaux);

}  // namespace ovrelia

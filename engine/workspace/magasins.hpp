// The list of the workspace's stores: their names, storage keys and the
// document types the sync and the service exchange for them. The one list
// the engine, the sync and the service read (the page compares its own with
// the "magasins.liste" operation).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// How a store's content travels as the organisation's documents.
enum class Partage {
  Aucun,       // kept on this machine only
  Registre,    // the affaires registry: one "affaire" document per record, and their order
  ParAffaire,  // one document per affaire, under the store's field
  Entreprise,  // one company document
};

struct DescriptionMagasin {
  const char* nom;
  const char* cle;    // storage key
  const char* champ;  // field holding the documents (empty: the whole state is the document)
  Partage partage;
  std::vector<std::string> types;  // document types, in the order the sync writes them
};

// Every store, in the order the workspace restores and writes them.
const std::vector<DescriptionMagasin>& listeDesMagasins();
const DescriptionMagasin* descriptionMagasin(std::string_view nom);

// The document types exchanged with the service: the registry's, then those
// per affaire, then the company's (an affaire is written before its documents).
const std::vector<std::string>& typesDeDocuments();

// The names of the stores whose content is exchanged with the service, in list order.
const std::vector<std::string>& magasinsPartages();

const char* nomDuPartage(Partage p);

}  // namespace ovrelia

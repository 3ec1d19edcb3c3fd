// The workspace seen as synchronised documents: every mapped store gives its
// documents (`versDocs`), takes them back (`depuisDocs`) and can be emptied
// (`vider`). A document is named by its identifier, type + "|" + key.
#pragma once

#include "core/valeur.hpp"
#include "workspace/espace.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovrelia {

// Identifier → content (null: deleted).
using Documents = std::map<std::string, Valeur, std::less<>>;

std::string identifiantDocument(std::string_view type, std::string_view cle);
// Split at the first "|"; an identifier without one is all type.
std::pair<std::string_view, std::string_view> typeEtCle(std::string_view identifiant);

// The synchronised types in the order their writes are sent.
const std::vector<std::string>& typesSynchronises();
// Position in that order, or -1 for a type this workspace does not hold.
int rangDuType(std::string_view type);
// The stores whose changes are sent (every store but the tabs).
const std::vector<std::string>& magasinsSynchronises();

// Every document the workspace holds.
Documents documentsLocaux(Espace& espace);
// Replaces the content of every store holding one of `types` (every store
// when null) by exactly the documents given.
void appliquerDocuments(Espace& espace, const Documents& documents,
                        const std::set<std::string, std::less<>>* types = nullptr);
// Every synchronised store back to its empty state, histories included.
void viderMagasins(Espace& espace);

}  // namespace ovrelia

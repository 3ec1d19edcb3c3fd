// The fingerprint of a synchronised document: its canonical JSON text
// (members sorted by the UTF-16 code units of their names, no white space;
// an absent content is `null`). Two contents are the same for the sync when
// their fingerprints are equal.
#pragma once

#include "core/valeur.hpp"

#include <string>

namespace ovrelia {

std::string empreinteDocument(const Valeur& contenu);

}  // namespace ovrelia

// The fingerprint of a synchronised document: its canonical JSON text
// (members sorted by the UTF-16 code units of their names, no white space;
// an absent content is `null`). Two contents are the same for the sync when
// their fingerprints are equal.
#pragma once

#include "core/valeur.hpp"

#include <string>

namespace ovrelia {

// `tailleProbable`: the expected length, reserved at once (a document's text is
// megabytes; growing to it by doubling copies it again and again).
std::string empreinteDocument(const Valeur& contenu, std::size_t tailleProbable = 0);

}  // namespace ovrelia

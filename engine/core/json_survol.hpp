// Walking JSON text without building it: where a value ends, and the members
// of an object or the elements of an array by position. A large answer (a
// whole workspace) can then be read document by document in one pass, and a
// document already held left unread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace ovrelia {

// The index just past the JSON value that starts at `debut` (white space
// before it skipped), or none when the text breaks off or is not balanced.
// Scalars are delimited, not checked: whoever needs one parses its span.
std::optional<std::size_t> finDeValeurJson(std::string_view texte, std::size_t debut);

// The first index at or after `i` that is not JSON white space.
std::size_t sauterBlancsJson(std::string_view texte, std::size_t i);

// Walks the object (or array) that starts at `debut`: for each member, f gets
// its raw name (the text between the quotes; empty for array elements) and
// where its value starts, and answers where that value ends (none: stop, the
// walk fails). The index just past the container, or none when it is not one.
using VisiteurJson = std::function<std::optional<std::size_t>(std::string_view nom, std::size_t debutValeur)>;
std::optional<std::size_t> parcourirObjetJson(std::string_view texte, std::size_t debut, const VisiteurJson& f);
std::optional<std::size_t> parcourirTableauJson(std::string_view texte, std::size_t debut, const VisiteurJson& f);

}  // namespace ovrelia

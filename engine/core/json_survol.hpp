// Walking JSON text without building it: where a value ends, and the members
// of an object as spans of the text. A large answer (a whole workspace) can
// then be read document by document, and a document already held left unread.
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

// Calls f(name, value span) for each member of the object that is the whole
// of `texte`; the name is the raw text between its quotes. False when `texte`
// is not an object, or f returned false.
bool pourChaqueMembreJson(std::string_view texte, const std::function<bool(std::string_view, std::string_view)>& f);

// Calls f(element span) for each element of the array that is the whole of `texte`.
bool pourChaqueElementJson(std::string_view texte, const std::function<bool(std::string_view)>& f);

}  // namespace ovrelia

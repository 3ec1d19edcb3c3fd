// Small UTF-8 text helpers: white space as a browser's trim() sees it,
// code point decoding, the lower-casing used by look-up keys, and the hash of
// maps keyed by text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ovrelia {

// Decodes the code point starting at `pos` and advances `pos` past it.
// A malformed byte decodes as U+FFFD and is skipped alone.
char32_t nextCodePoint(std::string_view text, std::size_t& pos);

void appendUtf8(std::string& out, char32_t cp);

bool isSpace(char32_t cp);

std::string_view trimSpaces(std::string_view text);

// Runs of white space made one blank; none left at either end.
std::string blancsReduits(std::string_view text);

// Lower case for ASCII and the accented Latin letters users type in units and codes.
std::string lowerCase(std::string_view text);

// Hash of texts for maps keyed by text and searched with views
// (`std::unordered_map<std::string, T, HacherTexte, std::equal_to<>>`): no
// text is made for a lookup.
struct HacherTexte {
  using is_transparent = void;
  std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
};

}  // namespace ovrelia

/*
 * Decodes and re-encodes UTF-8 one code point at a time, and builds on that the text
 * normalisations used elsewhere: trimming and collapsing Unicode white space, and lower-casing
 * Latin letters. nextCodePoint is the single decoder; every other routine advances its position
 * through it, so malformed bytes are handled the same way everywhere, one byte at a time.
 */
#include "core/texte.hpp"

namespace ovrelia {

char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(pos);
  // Requires pos < text.size(). Lead bytes 0xC0–0xDF give 2, 0xE0–0xEF give 3 and 0xF0–0xF7 give
  // 4; a continuation byte, or 0xF8 and above, gives 0.
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 1) {
    ++pos;
    return b0;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The mask 0x7F >> length keeps the lead byte's payload bits: C3 A9 gives 0x03, then (0x03 << 6)
  // | 0x29 = U+00E9.
  char32_t cp = b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    unsigned char b = byte(pos + k);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // An overlong form would let a byte sequence pass for an ASCII digit or
  // operator that the byte-wise readers never see; surrogates and values past
  // U+10FFFF are not characters either.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return cp;
}

// The inverse of nextCodePoint for a decoded value: U+00E9 becomes C3 A9, and U+FFFD becomes EF BF
// BD.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isSpace(char32_t cp) {
  switch (cp) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trimSpaces(std::string_view text) {
  auto nonBlancAscii = [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x80;
  };
  // A text that starts and ends with visible ASCII is returned unchanged, without decoding
  // anything.
  if (text.empty() || (nonBlancAscii(text.front()) && nonBlancAscii(text.back()))) return text;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!isSpace(nextCodePoint(text, next))) break;
    begin = next;
  }
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    // end takes the position just past each non-space code point, so it finishes after the last
    // one; an all-space text gives an empty view.
    if (!isSpace(nextCodePoint(text, pos))) end = pos;
  }
  return text.substr(begin, end - begin);
}

std::string blancsReduits(std::string_view text) {
  std::string out;
  bool blanc = false;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t debut = pos;
    if (isSpace(nextCodePoint(text, pos))) {
      blanc = true;
      continue;
    }
    // A blank is written only before a following non-space and never at the start, so leading and
    // trailing runs vanish; malformed bytes are copied as they were, not as U+FFFD.
    if (blanc && !out.empty()) out.push_back(' ');
    blanc = false;
    out.append(text, debut, pos - debut);
  }
  return out;
}

namespace {
// Latin Extended-A alternates capital and small letters, with two shifts of parity.
bool isLatinExtendedCapital(char32_t cp) {
  // U+0130 is left out because its lower case is not the next code point.
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp % 2 == 0 && cp != 0x130;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return cp % 2 == 1;
  return false;
}
}  // namespace

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = nextCodePoint(text, pos);
    // ASCII and Latin-1 capitals
    if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 32;
    else if (isLatinExtendedCapital(cp)) cp += 1;
    else if (cp == 0x178) cp = 0xFF;  // Ÿ
    // Unlike blancsReduits, each malformed byte comes out here as the three bytes of U+FFFD.
    appendUtf8(out, cp);
  }
  return out;
}

}  // namespace ovrelia

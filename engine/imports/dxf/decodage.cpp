/*
 * Turns the raw bytes of a DXF file into UTF-8 text. decoder refuses oversized and binary files,
 * then reads the version and code page from the header through lireEnteteBrute. It either keeps
 * the bytes as UTF-8 or maps each high byte through a single-byte page table. Finally
 * remplacerEchappements replaces the \U+XXXX escapes in the result.
 */
#include "imports/dxf/decodage.hpp"

#include "core/messages.hpp"
#include "core/texte.hpp"
#include "imports/dxf/pages_de_code.hpp"

#include <algorithm>

namespace ovrelia::dxf {
namespace {

// The value following a header variable: the variable's pair, then (group, value).
std::string valeurApres(std::string_view tete, std::string_view variable) {
  // Only the first occurrence in the head is used, and it is not checked to be a group 9 name. The
  // result is empty when the variable or the lines after it are missing.
  const std::size_t p = tete.find(variable);
  if (p == std::string_view::npos) return {};
  std::size_t i = p + variable.size();
  // Skip the rest of the variable's line, the group code line, and read the value line.
  for (int saut = 0; saut < 2; ++saut) {
    const std::size_t fin = tete.find('\n', i);
    if (fin == std::string_view::npos) return {};
    i = fin + 1;
  }
  // The value may sit on the last line with no newline, and std::min turns npos into the end of
  // the head.
  const std::size_t fin = std::min(tete.find('\n', i), tete.size());
  return std::string(trimSpaces(tete.substr(i, fin - i)));
}

// Checks the UTF-8 structure. Lead bytes C2-DF, E0-EF and F0-F4 announce 1, 2 or 3 continuation
// bytes, each of the form 10xxxxxx. Any other byte of 0x80 or above, or a sequence cut off at the
// end, fails.
bool utf8Valide(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t suite = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (suite == 0 || i + suite >= s.size()) return false;
    for (std::size_t k = 1; k <= suite; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += suite + 1;
  }
  return true;
}

// Bytes below 0x80 are copied as they are, and each higher byte is looked up among the page's 128
// code points. Those code points may take several UTF-8 bytes, hence the extra reserve.
std::string depuisPage(std::string_view octets, const PageDeCode& page) {
  std::string sortie;
  sortie.reserve(octets.size() + octets.size() / 8);
  for (const char c : octets) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) sortie.push_back(c);
    else appendUtf8(sortie, page.hautes[b - 0x80]);
  }
  return sortie;
}

}  // namespace

EnteteBrute lireEnteteBrute(std::string_view octets) {
  // substr clamps on shorter input, so a small file is scanned whole.
  const std::string_view tete = octets.substr(0, 200000);
  EnteteBrute e;
  e.version = valeurApres(tete, "$ACADVER");
  // A value that does not start with "AC" is treated as no version.
  if (e.version.rfind("AC", 0) != 0) e.version.clear();
  e.pageCode = valeurApres(tete, "$DWGCODEPAGE");
  // Only ASCII letters are upper-cased, so the later page lookup ignores case.
  std::transform(e.pageCode.begin(), e.pageCode.end(), e.pageCode.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return e;
}

std::string decoder(std::string octets) {
  if (octets.size() > kTailleMaxDxf) throw DonneeInvalide("dxf.tropGrand", {});
  // The length test comes first, so compare never reads past a short file.
  if (octets.size() > 22 && octets.compare(0, 18, "AutoCAD Binary DXF") == 0) throw DonneeInvalide("dxf.binaire", {});
  const EnteteBrute e = lireEnteteBrute(octets);
  const PageDeCode* page = pageDeCode(e.pageCode);
  const PageDeCode& latin = *pageDeCode("ANSI_1252");
  std::string texte;
  // A page outside the table (the multi-byte Asian ones), or a file that names neither version nor
  // page (written by another tool than AutoCAD), is taken as UTF-8 when the bytes are.
  if (e.version >= "AC1021" || (!page && !e.pageCode.empty()) || (e.version.empty() && e.pageCode.empty()))
    texte = utf8Valide(octets) ? std::move(octets) : depuisPage(octets, latin);
  else texte = depuisPage(octets, page ? *page : latin);
  return remplacerEchappements(std::move(texte));
}

// Each \U+ followed by four hexadecimal digits becomes that character, so "a\U+00E9b" gives "aéb".
// Surrogate code points become U+FFFD. A malformed or truncated escape is left as it is.
std::string remplacerEchappements(std::string texte) {
  std::size_t p = texte.find("\\U+");
  if (p == std::string::npos) return texte;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string sortie;
  sortie.reserve(texte.size());
  std::size_t depuis = 0;
  for (; p != std::string::npos; p = texte.find("\\U+", p + 1)) {
    // An escape too close to the end to hold four digits is skipped and stays in the copied text.
    if (p < depuis || p + 7 > texte.size()) continue;
    char32_t cp = 0;
    bool ok = true;
    for (int k = 3; k < 7 && ok; ++k) {
      const int h = hex(texte[p + k]);
      ok = h >= 0;
      cp = cp * 16 + static_cast<char32_t>(std::max(h, 0));
    }
    if (!ok) continue;
    // The text between the previous replacement and this escape is copied, then depuis moves past
    // the 7-character escape.
    sortie.append(texte, depuis, p - depuis);
    appendUtf8(sortie, cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp);
    depuis = p + 7;
  }
  sortie.append(texte, depuis, std::string::npos);
  return sortie;
}

}  // namespace ovrelia::dxf

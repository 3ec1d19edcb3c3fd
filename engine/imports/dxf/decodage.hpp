// The bytes of a DXF file turned into UTF-8 text: the binary variant refused,
// the code page taken from the header, the \U+XXXX escapes replaced.
#pragma once

#include <string>
#include <string_view>

namespace ovrelia::dxf {

// Larger files are refused before anything is read.
inline constexpr std::size_t kTailleMaxDxf = std::size_t{512} << 20;

struct EnteteBrute {
  std::string version;   // $ACADVER, empty when absent
  std::string pageCode;  // $DWGCODEPAGE upper-cased, empty when absent
};

// Version and code page found in the first 200 000 bytes read as Latin-1.
EnteteBrute lireEnteteBrute(std::string_view octets);

// The text in UTF-8. From AC1021 on the file is UTF-8; before, it is in its code
// page, windows-1252 when the page is missing. A file naming neither version nor
// page is UTF-8 when its bytes are. Bytes that are not valid UTF-8 where UTF-8 is
// expected are read as windows-1252.
// Throws DonneeInvalide (dxf.binaire, dxf.tropGrand).
std::string decoder(std::string octets);

// \U+XXXX (four hexadecimal digits) replaced by the character.
std::string remplacerEchappements(std::string texte);

}  // namespace ovrelia::dxf

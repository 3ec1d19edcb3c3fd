// Single-byte code pages of older DXF files ($DWGCODEPAGE), decoded to Unicode.
#pragma once

#include <array>
#include <string_view>

namespace ovrelia::dxf {

struct PageDeCode {
  std::string_view nom;              // as $DWGCODEPAGE writes it: ANSI_1252
  std::array<char32_t, 128> hautes;  // bytes 0x80-0xFF
};

// Null for a name outside the table (multi-byte Asian pages included).
const PageDeCode* pageDeCode(std::string_view nom);

}  // namespace ovrelia::dxf

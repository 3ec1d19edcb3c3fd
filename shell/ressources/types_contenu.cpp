/*
 * Maps a served file's path to a Content-Type value by its extension, and tells whether such a
 * value is HTML. typeContenu takes the last path segment and the text after its last dot,
 * lowercases it and looks it up in the table above, falling back to application/octet-stream.
 */
#include "ressources/types_contenu.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace ovrelia::bureau {

namespace {

// Module scripts are refused without a script type and streaming WebAssembly
// compilation needs application/wasm, so these two matter most.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> types{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain; charset=utf-8"},
    {"xml", "application/xml"},
}};

}  // namespace

std::string typeContenu(std::string_view chemin) {
  const auto barre = chemin.rfind('/');
  // Only the final segment is searched, so a dot in a folder name such as "a.b/c" is not taken for
  // an extension.
  const auto nom = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  const auto point = nom.rfind('.');
  if (point == std::string_view::npos) return "application/octet-stream";
  // "Page.TAR.HTML" gives "HTML", lowercased to "html"; "a." gives an empty extension, which
  // matches no entry.
  std::string extension(nom.substr(point + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [ext, type] : types) {
    if (ext == extension) return std::string(type);
  }
  return "application/octet-stream";
}

// A prefix test, so values carrying parameters such as "text/html; charset=utf-8" count as HTML.
bool estHtml(std::string_view type) { return type.starts_with("text/html"); }

}  // namespace ovrelia::bureau

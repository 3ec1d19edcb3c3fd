// The bytes as the sheet, shared strings and styles parts of a workbook
// (split on the first two NUL bytes), zipped and read: refused or read within bounds.
#include "core/messages.hpp"
#include "imports/format.hpp"
#include "tests/imports/zip_memoire.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ovrelia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  const std::string entree(reinterpret_cast<const char*>(data), taille);
  const std::size_t a = entree.find('\0');
  const std::size_t b = a == std::string::npos ? a : entree.find('\0', a + 1);
  const std::string feuille = entree.substr(0, a);
  const std::string chaines =
      a == std::string::npos ? "" : entree.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  const std::string styles = b == std::string::npos ? "" : entree.substr(b + 1);
  try {
    const DocumentLu d = lireDocument(essais::classeurEnMemoire(feuille, styles, chaines));
    for (const FeuilleLue& f : d.feuilles) {
      if (f.nbColonnes > kColonnesMax) std::abort();
      for (const LigneLue& l : f.lignes)
        if (l.n < 1 || l.n > kLignesMax || l.cellules.size() > static_cast<std::size_t>(kColonnesMax)) std::abort();
    }
  } catch (const DonneeInvalide&) {
  }
  return 0;
}

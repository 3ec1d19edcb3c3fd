// The bytes as word/document.xml, zipped and read: refused or read within bounds.
#include "core/messages.hpp"
#include "imports/format.hpp"
#include "tests/imports/zip_memoire.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ovrelia;

// The bytes become the whole text of word/document.xml inside an in-memory zip, so the fuzzed
// input reaches the document reader without having to form a valid archive first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  const std::string corps(reinterpret_cast<const char*>(data), taille);
  try {
    const DocumentLu d = lireDocument(essais::zipEnMemoire({{"word/document.xml", corps}}));
    // Any sheet read past the column or row limit aborts, which the fuzzer reports as a crash.
    for (const FeuilleLue& f : d.feuilles)
      if (f.nbColonnes > kColonnesMax || f.lignes.size() > static_cast<std::size_t>(kLignesMax)) std::abort();
  } catch (const DonneeInvalide&) {
  }
  return 0;
}

// The bytes as an IFC model (a STEP file): refused with an ErreurIfc, or read
// into a model, never a crash, an overflow or an unbounded walk.
#include "imports/ifc/modele.hpp"
#include "imports/ifc/step.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace ovrelia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  std::string texte(reinterpret_cast<const char*>(data), taille);
  try {
    const FichierStep f = FichierStep::lire(texte);
    for (const std::uint64_t id : f.deType("IFCWALL")) (void)f.instance(id);
  } catch (const ErreurStep&) {
  }
  try {
    ModeleIfc m = lireModeleIfc(std::move(texte));
    ajouterQuantitesGeometriques(m, {});
  } catch (const ErreurIfc&) {
  }
  return 0;
}

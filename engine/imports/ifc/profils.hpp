// Exact quantities of an element whose body is made of extrusions of
// parametric profiles (rectangle, circle, hollow sections, I, L, T, U, C, Z
// with their fillet radii): the areas and volumes follow from the profile's
// parameters, where a triangulation would draw fillets as chamfers.
#pragma once

#include "imports/ifc/modele.hpp"
#include "imports/ifc/step.hpp"

#include <memory>
#include <unordered_set>

namespace ovrelia {

// Area of a parametric profile in the file's length unit squared; none for any other profile.
std::optional<Decimal> aireProfil(const InstanceStep& profil);

// The element's exact quantities, converted with the length factor; empty when
// its body is anything else (an opening cut in it, a clipped or swept solid…).
// What the elements of one model share (their placements), worked out once.
class CacheProfils {
 public:
  CacheProfils();
  ~CacheProfils();
  struct Donnees;
  std::unique_ptr<Donnees> d;
};

// `evides`: the elements an opening is cut into.
QuantitesGeometriques quantitesDuProfil(const FichierStep& f, const InstanceStep& element,
                                        const Decimal& facteurLongueur, const std::unordered_set<std::uint64_t>& evides,
                                        CacheProfils& cache);

}  // namespace ovrelia

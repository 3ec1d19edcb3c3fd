// Reading attributes of STEP instances: the small accessors the IFC model,
// its units and its profiles share.
#pragma once

#include "core/decimal.hpp"
#include "imports/ifc/step.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

const ValeurStep* attribut(const InstanceStep& i, std::size_t n);
// A non-empty text.
std::optional<std::string> texteAttribut(const InstanceStep& i, std::size_t n);
std::optional<std::uint64_t> refAttribut(const InstanceStep& i, std::size_t n);
// The references of a list (or the one reference) at n.
std::vector<std::uint64_t> refsAttribut(const InstanceStep& i, std::size_t n);
std::optional<std::string> enumAttribut(const InstanceStep& i, std::size_t n);
// A number, bare or typed (IFCLENGTHMEASURE(2.5)).
std::optional<Decimal> nombreDe(const ValeurStep* v);
inline std::optional<Decimal> nombreAttribut(const InstanceStep& i, std::size_t n) { return nombreDe(attribut(i, n)); }
std::optional<Decimal> decimalStep(std::string_view texte);

}  // namespace ovrelia

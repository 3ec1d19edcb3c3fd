// The countries an affaire can be in, with their currencies, and the five
// country tax packs (currency, VAT, document family, legal identifiers).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct Pays {
  std::string code;
  std::string devise;
};

// The countries of the affaire form, in reference order (the table holds 31).
const std::vector<Pays>& listeDesPays();
std::optional<std::string> deviseDuPays(std::string_view code);

struct PackPays {
  std::string code;  // empty for the fallback pack
  std::string devise;
  std::optional<std::string> tva;  // percent text; none for the fallback
  std::string document;            // "dqe" or "dpgf"
  std::vector<std::string> identifiants;
  std::optional<std::string> chargesSociales;  // no pack sets one
  std::string source;
};

// The pack of a country, or the fallback carrying `deviseRepli`.
PackPays packDuPays(std::string_view code, std::string_view deviseRepli);
bool aUnPack(std::string_view code);

}  // namespace ovrelia

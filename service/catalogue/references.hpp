#pragma once
// Market reference prices: aggregates of the prices organisations that accept
// sharing hold for the resources they attached to a base item. Only
// aggregates leave this module; an item's price in a currency is published
// only once enough distinct organisations stand behind it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.hpp"
#include "store/connexion.hpp"

namespace ovrelia::service::catalogue {

// Fewer organisations publish nothing.
inline constexpr std::size_t kOrganisationsMinimum = 5;

struct Agregat {
  std::string mediane, p25, p75;  // decimal texts, 2 decimals
  std::int64_t nbOrganisations = 0;
  std::string confiance;  // "forte", "moyenne", "faible"
};

// One value per organisation; none below the minimum.
std::optional<Agregat> agreger(std::vector<Decimal> parOrganisation);

// The quantile at `p` (0 to 1) of sorted values, interpolated between neighbours.
Decimal quantile(const std::vector<Decimal>& tries, const Decimal& p);

// Rebuilds the reference prices from the sharing organisations' attachments
// and price libraries, inside the caller's write transaction.
void recalculer(Connexion& c, std::int64_t maintenant);

// Recomputes when the last computation is older than `intervalleMs` (0: always).
void recalculerSiAncien(Connexion& c, std::int64_t maintenant, std::int64_t intervalleMs);

}  // namespace ovrelia::service::catalogue

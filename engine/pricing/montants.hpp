// The DQE amounts: each poste's quantity x rounded selling price, rounded
// half up to the currency's decimals; lot subtotals and the total before tax
// add those rounded amounts; the VAT is computed once, on that total.
// Shared by the pricing (its running totals) and the DQE document.
#pragma once

#include "core/decimal.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// Minor-unit digits of a currency in standard formatting (ISO 4217): 0 for
// XOF, XAF, GNF, JPY..., 3 for TND, KWD..., 2 for the others and unknown codes.
int decimalesDevise(std::string_view devise);

// Raises CalcError for a negative quantity.
Decimal montantPoste(const Decimal& quantite, const Decimal& prixUnitaire, int decimales);
// `taux` is a fraction (0.18); raises CalcError when it is negative.
Decimal tvaSurTotal(const Decimal& totalHt, const Decimal& taux, int decimales);

struct ElementDqe {
  std::string id;
  std::string type;  // "lot" or "poste"
  std::vector<ElementDqe> enfants;
  std::optional<std::string> quantite;
  std::optional<std::string> puHt;
};

struct ResultatDqe {
  std::map<std::string, std::optional<Decimal>> montants;
  std::map<std::string, Decimal> sousTotaux;
  Decimal totalHt;
  Decimal tva;
  Decimal totalTtc;
  std::vector<std::string> postesIncomplets;
};

// `tauxTva` is the VAT rate as a fraction in decimal text. Raises CalcError
// when a value cannot be read or a quantity or the rate is negative.
ResultatDqe calculerDqe(const std::vector<ElementDqe>& racine, std::string_view tauxTva, int decimales);

}  // namespace ovrelia

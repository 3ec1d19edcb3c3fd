/*
 * Rounds each poste amount to the currency's decimals, then adds the rounded amounts into lot
 * subtotals and the total before tax, recursing through lots. The VAT is rounded once, on that
 * total. Currencies outside the tables, unknown codes included, use 2 decimals.
 */
#include "pricing/montants.hpp"

#include "core/calc_error.hpp"
#include "core/nombres.hpp"

#include <array>

namespace ovrelia {

int decimalesDevise(std::string_view devise) {
  static constexpr std::array<std::string_view, 17> zero = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY",
                                                            "KMF", "KRW", "PYG", "RWF", "UGX", "UYI",
                                                            "VND", "VUV", "XAF", "XOF", "XPF"};
  static constexpr std::array<std::string_view, 7> trois = {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
  for (std::string_view d : zero) {
    if (d == devise) return 0;
  }
  for (std::string_view d : trois) {
    if (d == devise) return 3;
  }
  if (devise == "CLF" || devise == "UYW") return 4;
  return 2;
}

// Example at 2 decimals: 3 × 12.345 = 37.035 rounds to 37.04.
Decimal montantPoste(const Decimal& quantite, const Decimal& prixUnitaire, int decimales) {
  if (quantite.isNegative()) throw CalcError("dqe.quantiteNegative", {});
  return arrondirDecimales(quantite * prixUnitaire, decimales);
}

Decimal tvaSurTotal(const Decimal& totalHt, const Decimal& taux, int decimales) {
  if (taux.isNegative()) throw CalcError("dqe.tvaNegative", {});
  return arrondirDecimales(totalHt * taux, decimales);
}

namespace {

// Each lot's subtotal is recorded under its id and added to its parent. A poste lacking a quantity
// or a price gets a null amount, is listed as incomplete and adds nothing.
Decimal sommer(const std::vector<ElementDqe>& elements, int decimales, ResultatDqe& r) {
  Decimal somme;
  for (const ElementDqe& e : elements) {
    if (e.type == "lot") {
      Decimal st = sommer(e.enfants, decimales, r);
      r.sousTotaux[e.id] = st;
      somme += st;
    } else if (e.quantite && e.puHt) {
      Decimal m = montantPoste(decimalStrict(*e.quantite), decimalStrict(*e.puHt), decimales);
      r.montants[e.id] = m;
      somme += m;
    } else {
      r.montants[e.id] = std::nullopt;
      r.postesIncomplets.push_back(e.id);
    }
  }
  return somme;
}

}  // namespace

ResultatDqe calculerDqe(const std::vector<ElementDqe>& racine, std::string_view tauxTva, int decimales) {
  Decimal taux = decimalStrict(tauxTva);
  // The rate is checked before any poste is summed, so a negative rate throws before any amount is
  // computed.
  if (taux.isNegative()) throw CalcError("dqe.tvaNegative", {});
  ResultatDqe r;
  r.totalHt = sommer(racine, decimales, r);
  r.tva = tvaSurTotal(r.totalHt, taux, decimales);
  r.totalTtc = r.totalHt + r.tva;
  return r;
}

}  // namespace ovrelia

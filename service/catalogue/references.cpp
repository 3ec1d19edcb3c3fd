/*
 * Recomputes the reference prices from organisations that share. Each attached resource's prices
 * in non-publisher libraries are converted to the reference unit and reduced to one median per
 * organisation. These medians are then aggregated per item and currency into quartiles and a
 * confidence level. The recomputation runs in one transaction and only when the last one is older
 * than the interval.
 */
#include "catalogue/references.hpp"

#include <algorithm>
#include <map>

#include "catalogue/depot_catalogue.hpp"
#include "core/nombres.hpp"
#include "core/valeur.hpp"
#include "pricing/commun.hpp"
#include "pricing/ressources.hpp"

namespace ovrelia::service::catalogue {
namespace {

// Rounds to two decimals before turning into text, the form written to prix_reference.
std::string texte2(const Decimal& d) { return arrondirDecimales(d, 2).toString(); }

Decimal medianeDe(std::vector<Decimal> v) {
  std::sort(v.begin(), v.end());
  // Sorts its own copy, since quantile expects sorted values.
  return quantile(v, Decimal::parse("0.5"));
}

}  // namespace

Decimal quantile(const std::vector<Decimal>& tries, const Decimal& p) {
  if (tries.empty()) return Decimal(0);
  // Interpolates linearly at position h = (n-1)·p. With 10, 20, 30, 40 and p = 0.25, h = 0.75,
  // which gives 10 + 0.75·10 = 17.5.
  Decimal h = Decimal(static_cast<long long>(tries.size() - 1)) * p;
  Decimal bas = h.floor();
  auto i = static_cast<std::size_t>(std::stoll(bas.toString()));
  // With p = 1 or a single value there is no next value, so the last one is returned.
  if (i + 1 >= tries.size()) return tries.back();
  return tries[i] + (h - bas) * (tries[i + 1] - tries[i]);
}

std::optional<Agregat> agreger(std::vector<Decimal> v) {
  // Fewer organisations than the minimum publish nothing for that item and currency.
  if (v.size() < kOrganisationsMinimum) return std::nullopt;
  std::sort(v.begin(), v.end());
  Agregat a;
  a.mediane = texte2(quantile(v, Decimal::parse("0.5")));
  a.p25 = texte2(quantile(v, Decimal::parse("0.25")));
  a.p75 = texte2(quantile(v, Decimal::parse("0.75")));
  a.nbOrganisations = static_cast<std::int64_t>(v.size());
  // Confidence follows the number of organisations: 15 or more is forte, 8 to 14 is moyenne, fewer
  // is faible.
  a.confiance = v.size() >= 15 ? "forte" : v.size() >= 8 ? "moyenne" : "faible";
  return a;
}

void recalculer(Connexion& c, std::int64_t maintenant) {
  // (item, currency) -> organisation -> its prices per reference unit.
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::vector<Decimal>>> prix;
  for (const std::string& org : organisationsPartageant(c)) {
    auto contenu = documentRessources(c, org);
    if (!contenu) continue;
    Valeur etat;
    try {
      etat = Valeur::depuisJson(*contenu);
    } catch (const std::exception&) {
      continue;  // a document the service could not read counts as none
    }
    for (const Rattachement& r : rattachements(c, org)) {
      auto facteur = lireDecimalOuRien(r.facteurUnite);
      // An unreadable, zero or negative factor drops the attachment, which also keeps the division
      // below from being by zero.
      if (!facteur || facteur->sign() <= 0) continue;
      etat["bibliotheques"].pourChaqueMembre([&](const std::string&, const Valeur& b) {
        // Publisher prices are not the organisation's own.
        if (typeBibliotheque(b) == "ovrelia") return;
        auto valeur = lireDecimalOuRien(texteNombre(b["prix"][r.ressourceId]["valeur"]));
        std::string devise(texteDe(b, "devise"));
        // Prices must be positive and the library's currency must be exactly three characters.
        if (!valeur || valeur->sign() <= 0 || devise.size() != 3) return;
        // Dividing by the factor gives the price per reference unit: 50 per t with factor 1000
        // gives 0.05 per kg.
        prix[{r.ressourceRefId, devise}][org].push_back(*valeur / *facteur);
      });
    }
  }
  viderReferences(c);
  for (auto& [cle, parOrganisation] : prix) {
    std::vector<Decimal> valeurs;
    // Each organisation is first reduced to its own median, so one with many libraries weighs no
    // more than one with a single library.
    for (auto& [org, v] : parOrganisation) valeurs.push_back(medianeDe(std::move(v)));  // one voice per organisation
    if (auto a = agreger(std::move(valeurs))) ecrireReference(c, cle.first, cle.second, *a);
  }
  noterCalcul(c, maintenant);
}

void recalculerSiAncien(Connexion& c, std::int64_t maintenant, std::int64_t intervalleMs) {
  auto dernier = dernierCalcul(c);
  // Recomputes when there was no previous computation or when the interval has passed.
  if (dernier && maintenant - *dernier < intervalleMs) return;
  // The deletion, the new references and the noted time all run in one transaction committed by
  // valider.
  Transaction tx(c, true);
  recalculer(c, maintenant);
  tx.valider();
}

}  // namespace ovrelia::service::catalogue

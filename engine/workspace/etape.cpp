/*
 * Derives an affaire's next step from its status and, for a study in progress, its DQE counts. The
 * status alone picks the waiting, execution and closed steps, while a brouillon is checked for
 * commencer, mesurer, chiffrer and then remettre. etapeEnValeur turns the result into an object,
 * with null for an absent count or section.
 */
#include "workspace/etape.hpp"

namespace ovrelia {
namespace {

// Percentage to the nearest integer, halves upwards, in integer arithmetic.
long long pourcentArrondi(long long partie, long long tout) { return (200 * partie + tout) / (2 * tout); }

}  // namespace

bool etapeDemandeChiffres(std::string_view statut) { return statut == "brouillon"; }

EtapeSuivante etapeSuivante(std::string_view statut, const std::optional<ChiffresDqe>& chiffres) {
  long long postes = chiffres ? chiffres->postes : 0;
  // Share of postes that have an amount. For example, 7 postes with 2 incomplets gives
  // (200*5+7)/14 = 1007/14 = 71, which is 71.4 rounded. The guard keeps the divisor from being
  // zero.
  long long avancement = postes > 0 ? pourcentArrondi(postes - chiffres->incomplets, postes) : 0;
  auto etape = [&](const char* code, std::optional<std::string> section,
                   std::optional<long long> compte = std::nullopt) {
    return EtapeSuivante{code, compte, std::move(section), avancement};
  };
  if (statut == "remise") return etape("attendre", std::nullopt);
  if (statut == "gagnee" || statut == "execution") return etape("executer", "situations");
  if (statut != "brouillon") return etape("close", std::nullopt);
  // Also reached when chiffres is absent, since postes is then 0, so the lines below always have
  // counts. Progress is forced to 0 here.
  if (postes == 0) return EtapeSuivante{"commencer", std::nullopt, "metre", 0};
  // Missing quantities are reported before missing amounts, even when both exist.
  if (chiffres->sansQuantite > 0) return etape("mesurer", "metre", chiffres->sansQuantite);
  if (chiffres->incomplets > 0) return etape("chiffrer", "prix", chiffres->incomplets);
  // No incomplete postes are left, so progress is given as a flat 100.
  return EtapeSuivante{"remettre", std::nullopt, "offre", 100};
}

Valeur etapeEnValeur(const EtapeSuivante& e) {
  return Valeur::objet({{"code", Valeur(e.code)},
                        {"compte", e.compte ? Valeur::entier(*e.compte) : Valeur()},
                        {"section", e.section ? Valeur(*e.section) : Valeur()},
                        {"avancement", Valeur::entier(e.avancement)}});
}

}  // namespace ovrelia

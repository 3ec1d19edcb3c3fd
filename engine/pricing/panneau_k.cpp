/*
 * Builds the data the K panels display. affichageK turns five percents into fractions and K terms,
 * and reports K, its exact fraction, the margin, and fc and s as percents. If the fields cannot
 * make a K, it reports an error object instead. panneauK sets each of the affaire's fields beside
 * the company's value and the value in force, and uses the frozen percents once prices are frozen.
 * apercuChiffrage runs the company settings through a dry cost of 100000, a sample value and the
 * accounting figures; each part is computed independently of the others.
 */
#include "pricing/panneau_k.hpp"

#include "core/calc_error.hpp"
#include "core/nombres.hpp"
#include "pricing/commun.hpp"

namespace ovrelia {
namespace {

// Blank or whitespace-only text becomes null, so a field left empty counts as following the
// company rather than as an override.
Valeur texteOuNull(std::string_view t) { return trimmed(t).empty() ? Valeur() : Valeur(t); }

}  // namespace

Valeur affichageK(const PourcentsK& pourcents) {
  try {
    FractionsK f = fractionsK(pourcents);
    TermesK t = termesK(f);
    // Index 0 is fc; s is the sum of fractions 1 to 4, turned back into a percent.
    Decimal s = (f[1] + f[2] + f[3] + f[4]) * Decimal(100);
    // The margin fraction is scaled to a percent before rounding, so it shows to the nearest 0.1
    // point.
    Decimal marge = arrondirAuPas(t.marge * Decimal(100), ReglageArrondi{"0.1", "proche"});
    return Valeur::objet({{"k", Valeur(t.k.toString())},
                          {"numerateur", Valeur(t.numerateur.toString())},
                          {"denominateur", Valeur(t.denominateur.toString())},
                          {"marge", Valeur(marge.toString())},
                          {"fc", Valeur((f[0] * Decimal(100)).toString())},
                          {"s", Valeur(s.toString())},
                          {"beneficeNegatif", Valeur(f[kBenefice].isNegative())}});
  } catch (const CalcError& e) {
    // A CalcError from fractionsK or termesK replaces the whole display with its message, so no
    // partial K is shown.
    return Valeur::objet({{"erreur", Valeur(e.what())}});
  }
}

Valeur panneauK(const Valeur& kEntreprise, const Valeur& prixAffaire) {
  const Valeur& gel = prixAffaire["gel"];
  const bool gele = gel.estObjet();
  // Once frozen, the percents stored at freezing are shown as in force, so later edits to company
  // or affaire fields do not change them.
  PourcentsK effectifs = gele ? PourcentsK::depuis(gel["kProjet"]) : kProjet(kEntreprise, prixAffaire);
  std::vector<Valeur> champs;
  int ecarts = 0;
  for (std::size_t i = 0; i < kChampsK.size(); ++i) {
    Valeur propre = texteOuNull(texteNombre(prixAffaire["k"][kChampsK[i]]));
    // ecarts counts the fields whose own value is not blank.
    if (!propre.estNull()) ++ecarts;
    champs.push_back(Valeur::objet({{"champ", Valeur(kChampsK[i])},
                                    {"propre", propre},
                                    {"entreprise", Valeur(texteNombre(kEntreprise[kChampsK[i]]))},
                                    {"effectif", Valeur(effectifs.valeurs[i])}}));
  }
  return Valeur::objet({{"champs", Valeur::tableau(std::move(champs))},
                        {"ecarts", Valeur::entier(ecarts)},
                        {"calcul", affichageK(effectifs)},
                        {"gele", Valeur(gele)},
                        {"dateGel", gele ? gel["date"] : Valeur()}});
}

std::optional<Decimal> tauxFraisGeneraux(const Valeur& comptabilite) {
  try {
    auto fg = nombreSaisi(texteNombre(comptabilite["fraisGenerauxAnnuels"]));
    auto ca = nombreSaisi(texteNombre(comptabilite["caPrevu"]));
    // Returns nothing when either figure does not read as a number or the turnover is zero or
    // negative, so no division by zero occurs. Example: 12000 and 400000 give 3.00.
    if (!fg || !ca || ca->sign() <= 0) return std::nullopt;
    return arrondirDecimales(*fg / *ca * Decimal(100), 2);
  } catch (const CalcError&) {
    return std::nullopt;
  }
}

Valeur apercuChiffrage(const Valeur& parametres) {
  PourcentsK k = PourcentsK::depuis(parametres["k"]);
  ReglageArrondi arrondi = arrondiDe(parametres["arrondi"]);
  Valeur apercu;
  try {
    // A CalcError leaves this preview null while the rest of the result is still produced.
    ResultatPrix r = prixVente(Decimal(100000), termesK(fractionsK(k)), arrondi);
    apercu = Valeur::objet({{"debourse", Valeur("100000")}, {"pu", Valeur(r.pu.toString())}});
  } catch (const CalcError&) {
  }
  Valeur exemple;
  try {
    exemple = Valeur::objet({{"valeur", Valeur("213561.3")},
                             {"arrondi", Valeur(arrondirAuPas(decimalStrict("213561.3"), arrondi).toString())}});
  } catch (const CalcError&) {
  }
  auto taux = tauxFraisGeneraux(parametres["comptabilite"]);
  return Valeur::objet({{"calcul", affichageK(k)},
                        {"apercu", apercu},
                        {"exemple", exemple},
                        {"tauxFraisGeneraux", taux ? Valeur(taux->toString()) : Valeur()},
                        {"devise", Valeur(texteNombre(parametres["devise"]))}});
}

}  // namespace ovrelia

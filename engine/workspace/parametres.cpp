/*
 * Builds the default company settings, the loading rule that lays stored settings over them, and
 * the top-level fields that choosing a head-office country changes. Every default is text, numbers
 * included. The groups entreprise, k, comptabilite, arrondi and diagnostics are merged one level
 * deep, member by member.
 */
#include "workspace/parametres.hpp"

#include "core/pays.hpp"

namespace ovrelia {

Valeur parametresParDefaut() {
  // Numbers are kept as decimal strings, matching the rule in fusionParametres that plain fields
  // must be text.
  auto texte = [](const char* s) { return Valeur(s); };
  return Valeur::objet({
      {"entreprise", Valeur::objet({{"nom", texte("")},
                                    {"adresse", texte("")},
                                    {"telephone", texte("")},
                                    {"email", texte("")},
                                    {"identifiantFiscal", texte("")},
                                    {"identifiants", Valeur::objet()},
                                    {"pays", texte("CI")}})},
      {"k", Valeur::objet({{"fraisChantier", texte("10")},
                           {"fraisGeneraux", texte("12")},
                           {"fraisAdministratifs", texte("0")},
                           {"aleas", texte("3")},
                           {"benefice", texte("10")}})},
      {"majorationMateriaux", texte("0")},
      {"chargesSociales", texte("0")},
      {"heuresParJour", texte("8")},
      {"comptabilite", Valeur::objet({{"fraisGenerauxAnnuels", texte("")}, {"caPrevu", texte("")}})},
      {"arrondi", Valeur::objet({{"pas", texte("1")}, {"sens", texte("proche")}})},
      {"tva", texte("18")},
      {"devise", texte("XOF")},
      {"diagnostics", Valeur::objet({{"margeMin", texte("5")}, {"partMainOeuvreMax", texte("80")}})},
  });
}

Valeur fusionParametres(const Valeur& stocke, const Valeur& defauts) {
  Valeur etat = defauts;
  // For example, a stored k of {"benefice":"15"} keeps fraisChantier "10" and the other defaults
  // and sets benefice to "15". Stored members unknown to the defaults are kept too. A group that
  // is missing or not an object leaves its defaults untouched.
  for (const char* groupe : {"entreprise", "k", "comptabilite", "arrondi", "diagnostics"}) {
    const Valeur& v = stocke[groupe];
    if (!v.estObjet()) continue;
    Valeur g = defauts[groupe];
    v.pourChaqueMembre([&](const std::string& nom, const Valeur& membre) { g = g.avec(nom, membre); });
    etat = etat.avec(groupe, g);
  }
  // A stored number such as tva 18 is dropped and the default "18" stays. Top-level fields outside
  // these two lists are never carried over from storage.
  for (const char* champ : {"majorationMateriaux", "chargesSociales", "heuresParJour", "tva", "devise"}) {
    const Valeur& v = stocke[champ];
    if (v.estTexte()) etat = etat.avec(champ, v);
  }
  return etat;
}

Valeur changementPaysEntreprise(const Valeur& parametres, std::string_view pays) {
  std::string deviseActuelle(parametres["devise"].texte());
  // The fallback currency handed to the pack is the country's when deviseDuPays knows it,
  // otherwise the current setting.
  std::string repli = deviseDuPays(pays).value_or(deviseActuelle);
  PackPays pack = packDuPays(pays, repli);
  // Only changed top-level fields are returned, ready to lay over the settings. entreprise is the
  // whole existing group with only pays replaced, so the company's other details survive the
  // merge.
  std::vector<Membre> changes{{"entreprise", parametres["entreprise"].avec("pays", Valeur(pays))},
                              {"devise", Valeur(pack.devise)}};
  // tva and chargesSociales are included only when the pack gives them; otherwise the current
  // values are left as they are.
  if (pack.tva) changes.emplace_back("tva", Valeur(*pack.tva));
  if (pack.chargesSociales) changes.emplace_back("chargesSociales", Valeur(*pack.chargesSociales));
  return Valeur::objet(std::move(changes));
}

}  // namespace ovrelia

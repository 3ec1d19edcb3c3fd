/*
 * Turns measures chosen from a plan into one new lot holding, per measure, a poste with a single
 * measurement line. Every measure is validated and its numbers normalised before the take-off is
 * touched, so a bad entry throws with nothing inserted.
 */
#include "imports/fusion_mesures.hpp"

#include "core/decimal.hpp"
#include "core/messages.hpp"
#include "core/texte.hpp"

#include <algorithm>

namespace ovrelia {
namespace {

// Trims, accepts a decimal comma and rewrites the number as Decimal's own text; blank stays empty,
// and anything unparsable throws with the field name and the raw entry.
std::string decimalSaisi(const std::string& brut, const char* champ) {
  std::string t(trimSpaces(brut));
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.empty()) return t;
  try {
    return Decimal::parse(t).toString();
  } catch (const std::exception&) {
    throw DonneeInvalide("import.mesureInvalide", {{"champ", champ}, {"valeur", brut}});
  }
}

}  // namespace

std::string uniteMesure(const MesureChoisie& m) {
  if (m.nature == "blocs") return "u";
  // A length with a height becomes an area, the height being carried as the line's width.
  if (m.nature == "longueur") return trimSpaces(m.hauteur).empty() ? "ml" : "m²";
  return "m²";
}

Valeur fusionnerMesures(const Valeur& depart, const std::vector<MesureChoisie>& mesures, ModeImport mode,
                        const std::string& lot, const GenerateurId& nouvelId) {
  if (mesures.empty()) return depart;
  struct Pret {
    const MesureChoisie* m;
    std::string valeur, hauteur, coefficient;
  };
  std::vector<Pret> prets;
  for (const MesureChoisie& m : mesures) {
    if (m.nature != "longueur" && m.nature != "contours" && m.nature != "hachures" && m.nature != "blocs")
      throw DonneeInvalide("import.mesureInvalide", {{"champ", "nature"}, {"valeur", m.nature}});
    if (trimSpaces(m.designation).empty())
      throw DonneeInvalide("import.mesureInvalide", {{"champ", "designation"}, {"valeur", m.designation}});
    Pret p{&m, decimalSaisi(m.valeur, "valeur"), m.nature == "longueur" ? decimalSaisi(m.hauteur, "hauteur") : "",
           decimalSaisi(m.coefficient, "coefficient")};
    // The value is the one required number; height and coefficient may stay empty.
    if (p.valeur.empty()) throw DonneeInvalide("import.mesureInvalide", {{"champ", "valeur"}, {"valeur", m.valeur}});
    prets.push_back(std::move(p));
  }
  Valeur metre = mode == ModeImport::Remplacer ? metreVide() : depart;
  const std::size_t position = enfantsDe(metre, kRacine).size();
  // The lot is appended after the root's existing children and numbered after them: with three,
  // its code is 4 and its postes 4.1, 4.2 and so on.
  const std::string code = std::to_string(position + 1);
  const std::string idLot = nouvelId();
  metre = inserer(metre, nouveauLot(idLot, kRacine, Valeur::objet({{"code", code}, {"designation", lot}})), position);
  std::size_t k = 0;
  for (const Pret& p : prets) {
    const MesureChoisie& m = *p.m;
    const std::string idPoste = nouvelId();
    metre = inserer(metre,
                    nouveauPoste(idPoste, idLot,
                                 Valeur::objet({{"code", code + "." + std::to_string(k + 1)},
                                                {"designation", std::string(trimSpaces(m.designation))},
                                                {"unite", uniteMesure(m)},
                                                {"origine", "importee"}})),
                    k);
    std::vector<Membre> ligne = {{"designation", m.reference}, {"referencePlan", m.cle}};
    if (m.nature == "longueur") {
      // The coefficient goes in nombre, empty when there is none, and the height in largeur.
      ligne.emplace_back("nombre", p.coefficient);
      ligne.emplace_back("longueur", p.valeur);
      ligne.emplace_back("largeur", p.hauteur);
    } else if (m.nature == "blocs" && p.coefficient.empty()) {
      ligne.emplace_back("nombre", p.valeur);
    } else {
      // Contours, hachures, and blocks with a coefficient become a formula: coefficient 2 and
      // value 12.5 give 2*12.5.
      ligne.emplace_back("formule", p.coefficient.empty() ? p.valeur : p.coefficient + "*" + p.valeur);
    }
    // The new poste has no other line, so position 0 is also its end.
    metre = inserer(metre, nouvelleLigne(nouvelId(), idPoste, Valeur::objet(std::move(ligne))), 0);
    ++k;
  }
  return metre;
}

}  // namespace ovrelia

/*
 * Checks that every message template in the table can be filled by formuler and read back by
 * decoder into the same code and parameters, and that fixed engine sentences decode to their
 * codes. The first test builds a parameter list from each template's placeholders and expects
 * decoder to undo formuler. The second feeds known French texts, with any unmatched text, even an
 * empty one, decoding to erreur.autre carrying the whole text as its message.
 */
#include "core/messages.hpp"

#include <gtest/gtest.h>

#include <set>

namespace ovrelia {
namespace {

TEST(Messages, EveryWordingReadsBackAsItsCode) {
  std::set<std::string> codes;
  for (const ModeleMessage& m : tableDesMessages()) {
    // A code listed twice makes insert return false, so duplicates in the table are reported by
    // name.
    EXPECT_TRUE(codes.insert(m.code).second) << "code en double : " << m.code;
    // erreur.autre is left out of the round trip; the second test checks it as the code unmatched
    // texts decode to.
    if (std::string_view(m.code) == "erreur.autre") continue;
    // Every placeholder filled with a value of its own, then read back.
    Parametres p;
    std::string modele = m.francais;
    for (std::size_t i = modele.find('{'); i != std::string::npos; i = modele.find('{', i + 1)) {
      // A placeholder is the text between a '{' and the next '}': for "{valeur}" at position i
      // with '}' at i+7, substr(i+1, 6) gives valeur.
      std::string nom = modele.substr(i + 1, modele.find('}', i) - i - 1);
      // Each value embeds its own name, so two placeholders swapped on decoding would make the
      // parameter comparison fail.
      p.emplace_back(nom, "«" + nom + " 7»");
    }
    std::string francais = formuler(m.code, p);
    // No brace may remain, so every placeholder the loop found was filled.
    EXPECT_EQ(francais.find('{'), std::string::npos) << m.code;
    Message lu = decoder(francais);
    EXPECT_EQ(lu.code, m.code) << francais;
    // Parametres compare as an ordered list, so decoder must give the parameters back in the
    // template's order.
    EXPECT_EQ(lu.parametres, p) << m.code;
  }
}

TEST(Messages, TheEnginesOwnTextsReadAsTheirCodes) {
  struct Cas {
    const char* francais;
    const char* code;
    Parametres parametres;
  };
  for (const Cas& c : std::vector<Cas>{
           {"Division par zéro", "formule.divisionParZero", {}},
           {"Caractère non autorisé : ^", "formule.caractereNonAutorise", {{"caractere", "^"}}},
           {"Nombre invalide : 1,2,3", "nombre.invalide", {{"valeur", "1,2,3"}}},
           {"Nombre de décimales invalide : -1", "nombre.decimalesInvalides", {{"valeur", "-1"}}},
           {"FG ne peut pas être négatif", "k.champNegatif", {{"champ", "FG"}}},
           {"Un poste ne peut pas être placé ici", "metre.placement", {{"type", "poste"}}},
           {"JSON invalide (position 3) : fin inattendue",
            "json.invalide",
            {{"position", "3"}, {"detail", "fin inattendue"}}},
           {"Marge faible : 4.5 %", "marge_faible", {{"valeur", "4.5"}}},
           {"métré invalide : le noeud L1 a un type inconnu « mur »",
            "metreInvalide.typeInconnu",
            {{"id", "L1"}, {"type", "mur"}}},
           {"métré invalide : autre chose", "metre.invalide", {{"raison", "autre chose"}}},
           {"Division par zéro !", "erreur.autre", {{"message", "Division par zéro !"}}},
           {"", "erreur.autre", {{"message", ""}}},
       }) {
    Message m = decoder(c.francais);
    EXPECT_EQ(m.code, c.code) << c.francais;
    EXPECT_EQ(m.parametres, c.parametres) << c.francais;
  }
  EXPECT_EQ(formuler("formule.symboleInattendu", {{"symbole", ")"}}), "Symbole inattendu : )");
  // An unknown code is written as the code itself; the parameter list is left to its default.
  EXPECT_EQ(formuler("pas.un.code"), "pas.un.code");
}

}  // namespace
}  // namespace ovrelia

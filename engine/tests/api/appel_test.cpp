/*
 * Drives the single entry point appeler, which takes an operation name and its arguments as JSON
 * text and answers JSON: ok with resultat on success, or an erreur object with type, code,
 * parameters and a French message. Each answer is parsed back with Valeur::depuisJson and checked
 * at both layers. Malformed arguments surface as ArgumentInvalide, domain failures keep their own
 * code whichever layer raised them, and even raw invalid bytes in the input still yield an answer
 * that parses.
 */
#include "api/appel.hpp"
#include "core/valeur.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ovrelia {
namespace {

// Parses appeler's JSON answer into a Valeur so each check can look up ok, resultat or erreur by
// key.
Valeur appel(const std::string& op, const std::string& args) { return Valeur::depuisJson(appeler(op, args)); }

TEST(Appel, AnswersResultsAndErrorsAsJson) {
  // The raw text is compared here, so the member order and form of a success answer are fixed: x
  // works as multiplication and the result is the string "6", not a JSON number.
  EXPECT_EQ(appeler("evaluerFormule", R"({"formule":"2x3"})"), R"({"ok":true,"resultat":"6"})");
  Valeur e = appel("evaluerFormule", R"({"formule":"2^3"})");
  EXPECT_EQ(e["erreur"]["type"].texte(), "CalcError");
  EXPECT_EQ(e["erreur"]["message"].texte(), "Caractère non autorisé : ^");
  // A null text is an accepted argument: the answer's resultat is simply null.
  EXPECT_TRUE(appel("nombreSaisi", R"({"texte":null})")["resultat"].estNull());
  // Case does not matter to the unit lookup: M2 comes back as the canonical code m².
  EXPECT_EQ(appel("normaliserUnite", R"({"texte":"M2"})")["resultat"]["code"].texte(), "m²");
  // An unsupported language gives a null resultat rather than an erreur.
  EXPECT_TRUE(
      appel("montantEnLettres", R"({"montant":"1","devise":"XOF","decimales":0,"langue":"ar"})")["resultat"].estNull());

  // Each pair breaks the call in a different way: an unknown operation, text that is not JSON, a
  // number where text is expected, an array instead of an object, a non-integer decimales, and a
  // take-off missing its enfants object. All of them share the type ArgumentInvalide.
  for (auto [op, args] : std::vector<std::pair<std::string, std::string>>{
           {"inconnue", "{}"},
           {"evaluerFormule", "{pas du json"},
           {"evaluerFormule", R"({"formule":3})"},
           {"evaluerFormule", "[]"},
           {"montantEnLettres", R"({"montant":"1","devise":"XOF","decimales":1.5,"langue":"fr"})"},
           {"calculerMetre", R"({"metre":{"noeuds":{}}})"},
       }) {
    EXPECT_EQ(appel(op, args)["erreur"]["type"].texte(), "ArgumentInvalide") << op << " " << args;
  }
}

// Each failure reaches the page as its code and parameters, whichever layer raised it,
// with the French wording of that code beside them.
TEST(Appel, FailuresCarryTheirCodeAndParameters) {
  // One expected failure: the operation and its JSON arguments, then the code, parameters and
  // French message the answer must carry.
  struct Cas {
    std::string operation, arguments, code;
    // Expected parameters must be written sorted by name, because the parameters read back from
    // the answer are sorted before the comparison.
    Parametres parametres;
    std::string message;
  };
  for (const Cas& c : std::vector<Cas>{
           {"arrondirAuPas",
            R"({"valeur":"1","pas":"0"})",
            "nombre.pasArrondi",
            {},
            "Le pas d'arrondi doit être strictement positif"},
           {"decimalStrict",
            R"({"texte":"1,5"})",
            "nombre.decimalInvalide",
            {{"valeur", "1,5"}},
            "Valeur décimale invalide : 1,5"},
           {"evaluerFormule", R"({"formule":"1/0"})", "formule.divisionParZero", {}, "Division par zéro"},
           {"evaluerFormule",
            "{pas du json",
            "json.invalide",
            {{"detail", "nom de membre attendu"}, {"position", "1"}},
            "JSON invalide (position 1) : nom de membre attendu"},
           {"evaluerFormule",
            R"({"formule":3})",
            "argument.texteAttendu",
            {{"nom", "formule"}},
            "argument textuel attendu : formule"},
           {"calculerMetre",
            R"({"metre":{"noeuds":{}}})",
            "metreInvalide.enfantsManquants",
            {},
            "métré invalide : l'objet enfants manque"},
           {"calculerMetre",
            R"({"metre":{"noeuds":{"a":{"type":"mur"}},"enfants":{"racine":[]}}})",
            "metreInvalide.typeInconnu",
            {{"id", "a"}, {"type", "mur"}},
            "métré invalide : le noeud a a un type inconnu « mur »"},
           {"inconnue", "{}", "operation.inconnue", {{"operation", "inconnue"}}, "opération inconnue : inconnue"},
       }) {
    Valeur e = appel(c.operation, c.arguments)["erreur"];
    EXPECT_EQ(e["code"].texte(), c.code) << c.operation << " " << c.arguments;
    Parametres lus;
    e["parametres"].pourChaqueMembre(
        [&](const std::string& nom, const Valeur& v) { lus.emplace_back(nom, std::string(v.texte())); });
    // Sorting removes any dependence on the order in which the answer's object lists its members.
    std::sort(lus.begin(), lus.end());
    EXPECT_EQ(lus, c.parametres) << c.code;
    EXPECT_EQ(e["message"].texte(), c.message) << c.code;
  }
}

TEST(Appel, BrokenUtf8NeverBreaksTheAnswer) {
  // The é arrives as a JSON escape and reaches the message as the decoded character.
  EXPECT_EQ(appel("evaluerFormule", R"({"formule":"2\u00e9"})")["erreur"]["message"].texte(),
            "Caractère non autorisé : é");
  // Raw invalid bytes inside the JSON text: a clear error in valid JSON, not a crash.
  std::string reponse = appeler("evaluerFormule", std::string("{\"formule\":\"2") + "\xff" + "\"}");
  // depuisJson has to accept the answer itself, which shows the error text was written back as
  // well-formed JSON despite the invalid input byte.
  Valeur v = Valeur::depuisJson(reponse);
  EXPECT_EQ(v["erreur"]["message"].texte(), "Caractère non autorisé : \xEF\xBF\xBD");
}

}  // namespace
}  // namespace ovrelia

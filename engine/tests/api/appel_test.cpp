#include "api/appel.hpp"
#include "core/valeur.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

Valeur appel(const std::string& op, const std::string& args) { return Valeur::depuisJson(appeler(op, args)); }

TEST(Appel, AnswersResultsAndErrorsAsJson) {
  EXPECT_EQ(appeler("evaluerFormule", R"({"formule":"2x3"})"), R"({"ok":true,"resultat":"6"})");
  Valeur e = appel("evaluerFormule", R"({"formule":"2^3"})");
  EXPECT_EQ(e["erreur"]["type"].texte(), "CalcError");
  EXPECT_EQ(e["erreur"]["message"].texte(), "Caractère non autorisé : ^");
  EXPECT_TRUE(appel("nombreSaisi", R"({"texte":null})")["resultat"].estNull());
  EXPECT_EQ(appel("normaliserUnite", R"({"texte":"M2"})")["resultat"]["code"].texte(), "m²");
  EXPECT_TRUE(
      appel("montantEnLettres", R"({"montant":"1","devise":"XOF","decimales":0,"langue":"ar"})")["resultat"].estNull());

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

TEST(Appel, BrokenUtf8NeverBreaksTheAnswer) {
  EXPECT_EQ(appel("evaluerFormule", R"({"formule":"2\u00e9"})")["erreur"]["message"].texte(),
            "Caractère non autorisé : é");
  // Raw invalid bytes inside the JSON text: a clear error in valid JSON, not a crash.
  std::string reponse = appeler("evaluerFormule", std::string("{\"formule\":\"2") + "\xff" + "\"}");
  Valeur v = Valeur::depuisJson(reponse);
  EXPECT_EQ(v["erreur"]["message"].texte(), "Caractère non autorisé : \xEF\xBF\xBD");
}

}  // namespace
}  // namespace ovrelia

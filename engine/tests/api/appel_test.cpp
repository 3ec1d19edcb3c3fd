#include "api/appel.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ovrelia {
namespace {

nlohmann::json appel(const std::string& op, const std::string& args) { return nlohmann::json::parse(appeler(op, args)); }

TEST(Appel, AnswersResultsAndErrorsAsJson) {
  EXPECT_EQ(appel("evaluerFormule", R"({"formule":"2x3"})"), nlohmann::json::parse(R"({"ok":true,"resultat":"6"})"));
  auto e = appel("evaluerFormule", R"({"formule":"2^3"})");
  EXPECT_EQ(e["erreur"]["type"], "CalcError");
  EXPECT_EQ(e["erreur"]["message"], "Caractère non autorisé : ^");
  EXPECT_EQ(appel("nombreSaisi", R"({"texte":null})")["resultat"], nullptr);
  EXPECT_EQ(appel("normaliserUnite", R"({"texte":"M2"})")["resultat"]["code"], "m²");
  EXPECT_EQ(appel("montantEnLettres", R"({"montant":"1","devise":"XOF","decimales":0,"langue":"ar"})")["resultat"], nullptr);

  EXPECT_EQ(appel("inconnue", "{}")["erreur"]["type"], "ArgumentInvalide");
  EXPECT_EQ(appel("evaluerFormule", "{pas du json")["erreur"]["type"], "ArgumentInvalide");
  EXPECT_EQ(appel("evaluerFormule", R"({"formule":3})")["erreur"]["type"], "ArgumentInvalide");
  EXPECT_EQ(appel("evaluerFormule", "[]")["erreur"]["type"], "ArgumentInvalide");
}

TEST(Appel, BrokenUtf8NeverBreaksTheAnswer) {
  std::string args = std::string(R"({"formule":"2)") + "\\u00e9" + R"("})";
  EXPECT_EQ(appel("evaluerFormule", args)["erreur"]["message"], "Caractère non autorisé : é");
  // Raw invalid bytes inside the JSON text: a clear error, not a crash.
  std::string brut = std::string("{\"formule\":\"2") + "\xff" + "\"}";
  EXPECT_EQ(appel("evaluerFormule", brut)["ok"], false);
}

}  // namespace
}  // namespace ovrelia

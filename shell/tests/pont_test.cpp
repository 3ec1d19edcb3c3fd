// The bridge's checking of what the page sends, against a store in memory.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pont/pont.hpp"

namespace {

using namespace ovrelia::bureau;
using nlohmann::json;

// Keeps entries in a std::map keyed by account name, so writing an account again replaces its
// value and erasing an absent account does nothing. The tests compare `entrees` directly after
// each call.
class MagasinMemoire final : public MagasinSecrets {
 public:
  // An absent account gives std::nullopt, which differs from a stored empty string; the step that
  // writes "jeton":"" and reads back "" depends on this difference.
  std::optional<std::string> lire(std::string_view compte) override {
    const auto it = entrees.find(std::string(compte));
    if (it == entrees.end()) return std::nullopt;
    return it->second;
  }
  void ecrire(std::string_view compte, std::string_view secret) override {
    entrees[std::string(compte)] = std::string(secret);
  }
  void effacer(std::string_view compte) override { entrees.erase(std::string(compte)); }

  std::map<std::string, std::string> entrees;
};

// Every operation throws ErreurMagasin with the same text. The test below expects the bridge to
// put exactly that text in "erreur", rather than answer as if nothing were stored.
class MagasinEnPanne final : public MagasinSecrets {
 public:
  std::optional<std::string> lire(std::string_view) override { throw ErreurMagasin("trousseau verrouillé"); }
  void ecrire(std::string_view, std::string_view) override { throw ErreurMagasin("trousseau verrouillé"); }
  void effacer(std::string_view) override { throw ErreurMagasin("trousseau verrouillé"); }
};

// Each call is one message sent to the bridge, the reply expected for it, and the whole store
// expected after it.
struct Appel {
  std::string message;
  json attendu;                              // the answer, or only {"ok": false} when the error text is free
  std::map<std::string, std::string> apres;  // the store afterwards
};

// All calls go in order through one bridge over one store. Each `apres` must therefore include
// whatever earlier calls left behind.
void verifier(const std::vector<Appel>& appels, MagasinMemoire& magasin) {
  const Pont pont(magasin);
  for (const auto& appel : appels) {
    SCOPED_TRACE(appel.message);
    const json reponse = json::parse(pont.traiter(appel.message));
    // An expected {"ok": false} without "erreur" checks only the shape of the reply: ok is false
    // and the error is a non-empty string. Any other expectation must equal the reply exactly, so
    // a reply with an extra field fails.
    if (appel.attendu.at("ok") == false && !appel.attendu.contains("erreur")) {
      EXPECT_EQ(reponse.at("ok"), false);
      EXPECT_TRUE(reponse.at("erreur").is_string());
      EXPECT_FALSE(reponse.at("erreur").get<std::string>().empty());
    } else {
      EXPECT_EQ(reponse, appel.attendu);
    }
    // The store is checked after every call, refused ones included. This is how the tests show
    // that a refusal never changes the store.
    EXPECT_EQ(magasin.entrees, appel.apres);
  }
}

// The reply to a success that returns nothing: writes, erasures, and reads of an account that
// holds nothing.
const json vide = {{"ok", true}, {"valeur", nullptr}};
const json refus = {{"ok", false}};

// The sequence shows that the token commands use account "session" and the ia commands use
// "ia_config". Extra arguments such as "autre":1 are ignored. Absent, empty or null arguments are
// accepted by commands that take none. An empty token is stored and read back as "", not null.
// Each erasure removes only its own account.
TEST(Pont, RunsTheSixCommandsOnTheirOwnEntries) {
  MagasinMemoire magasin;
  verifier(
      {
          {R"({"commande":"jeton_lire"})", vide, {}},
          {R"({"commande":"jeton_effacer","arguments":{}})", vide, {}},  // nothing stored: not an error
          {R"({"commande":"jeton_ecrire","arguments":{"jeton":"t1"}})", vide, {{"session", "t1"}}},
          {R"({"commande":"jeton_ecrire","arguments":{"jeton":"t2","autre":1}})", vide, {{"session", "t2"}}},
          {R"({"commande":"jeton_lire","arguments":{}})", {{"ok", true}, {"valeur", "t2"}}, {{"session", "t2"}}},
          {R"({"commande":"ia_lire","arguments":null})", vide, {{"session", "t2"}}},
          {R"({"commande":"ia_ecrire","arguments":{"config":"{\"cle\":\"sk-é\"}"}})",
           vide,
           {{"session", "t2"}, {"ia_config", R"({"cle":"sk-é"})"}}},
          {R"({"commande":"ia_lire"})",
           {{"ok", true}, {"valeur", R"({"cle":"sk-é"})"}},
           {{"session", "t2"}, {"ia_config", R"({"cle":"sk-é"})"}}},
          {R"({"commande":"jeton_ecrire","arguments":{"jeton":""}})",
           vide,
           {{"session", ""}, {"ia_config", R"({"cle":"sk-é"})"}}},
          {R"({"commande":"jeton_lire"})",
           {{"ok", true}, {"valeur", ""}},
           {{"session", ""}, {"ia_config", R"({"cle":"sk-é"})"}}},
          {R"({"commande":"jeton_effacer"})", vide, {{"ia_config", R"({"cle":"sk-é"})"}}},
          {R"({"commande":"ia_effacer"})", vide, {}},
      },
      magasin);
}

// Prefilling "session" with "garde" makes any stray write or erasure show up. The cases cover an
// unknown name, a name in the wrong case, a missing or mistyped argument, the other command's
// argument, arguments given as an array or a string, a non-string or missing command, a non-object
// message, non-JSON text, and empty input.
TEST(Pont, RefusesUnknownCommandsAndBadArgumentsWithoutTouchingTheStore) {
  MagasinMemoire magasin;
  magasin.entrees = {{"session", "garde"}};
  const std::map<std::string, std::string> inchange = {{"session", "garde"}};
  verifier(
      {
          {R"({"commande":"lire_fichier","arguments":{"chemin":"/etc/passwd"}})",
           {{"ok", false}, {"erreur", "commande inconnue : lire_fichier"}},
           inchange},
          {R"({"commande":"JETON_LIRE"})", refus, inchange},
          {R"({"commande":"jeton_ecrire"})",
           {{"ok", false}, {"erreur", "commande jeton_ecrire : argument « jeton » manquant ou non textuel"}},
           inchange},
          {R"({"commande":"jeton_ecrire","arguments":{}})", refus, inchange},
          {R"({"commande":"jeton_ecrire","arguments":{"jeton":42}})", refus, inchange},
          {R"({"commande":"jeton_ecrire","arguments":{"jeton":null}})", refus, inchange},
          {R"({"commande":"jeton_ecrire","arguments":{"jeton":["t"]}})", refus, inchange},
          {R"({"commande":"jeton_ecrire","arguments":{"config":"t"}})", refus, inchange},
          {R"({"commande":"ia_ecrire","arguments":{"jeton":"t"}})", refus, inchange},
          {R"({"commande":"ia_ecrire","arguments":{"config":{"cle":"x"}}})", refus, inchange},
          {R"({"commande":"jeton_ecrire","arguments":["t"]})", refus, inchange},  // arguments are named
          {R"({"commande":"jeton_effacer","arguments":"tout"})", refus, inchange},
          {R"({"commande":42})", refus, inchange},
          {R"({"arguments":{}})", refus, inchange},
          {R"(["jeton_effacer"])", refus, inchange},
          {"jeton_effacer", refus, inchange},
          {"", refus, inchange},
      },
      magasin);
}

// All six commands, reads included, must report the store's exact exception text instead of a
// success with a null value.
TEST(Pont, ReportsStoreFailuresAsErrorsNeverAsEmptyResults) {
  MagasinEnPanne magasin;
  const Pont pont(magasin);
  const json echec = {{"ok", false}, {"erreur", "trousseau verrouillé"}};
  for (const char* message : {R"({"commande":"jeton_lire"})", R"({"commande":"ia_lire"})",
                              R"({"commande":"jeton_ecrire","arguments":{"jeton":"t"}})",
                              R"({"commande":"ia_ecrire","arguments":{"config":"c"}})",
                              R"({"commande":"jeton_effacer"})", R"({"commande":"ia_effacer"})"}) {
    SCOPED_TRACE(message);
    EXPECT_EQ(json::parse(pont.traiter(message)), echec);
  }
}

}  // namespace

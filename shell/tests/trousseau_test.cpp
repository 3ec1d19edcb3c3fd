// The credential commands against a real Secret Service: run by
// avec_trousseau.sh inside a private D-Bus session with its own unlocked
// GNOME Keyring. The store's entries are checked with secret-tool, another
// client, so the attributes other programs see are those we promise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "linux/magasin_libsecret.hpp"
#include "pont/pont.hpp"

namespace {

using namespace ovrelia::bureau;
using nlohmann::json;

// Holds the status as returned by pclose (-1 when popen fails) and everything the command wrote to
// its output.
struct Sortie {
  int statut;
  std::string texte;
};

Sortie executer(const std::string& commande) {
  Sortie sortie{-1, {}};
  FILE* flux = popen(commande.c_str(), "r");
  if (flux == nullptr) return sortie;
  char tampon[512];
  std::size_t lus;
  while ((lus = std::fread(tampon, 1, sizeof tampon, flux)) > 0) sortie.texte.append(tampon, lus);
  sortie.statut = pclose(flux);
  return sortie;
}

// The secret another client finds for the account, or nothing.
std::optional<std::string> secretVu(const std::string& compte) {
  // secret-tool lookup exits with a non-zero status when no item matches, which becomes
  // std::nullopt. stderr is discarded, and the output is compared exactly with the stored secret.
  const Sortie s = executer("secret-tool lookup service net.ovrelia.desktop account " + compte + " 2>/dev/null");
  if (s.statut != 0) return std::nullopt;
  return s.texte;
}

// How many entries the keyring holds for the account.
int entreesVues(const std::string& compte) {
  // With --all, every matching item is listed. Each "label = " line starting after a newline
  // counts as one entry, and ++p moves past the match so it is not counted twice. The starts_with
  // check covers a listing whose first line is a label.
  const Sortie s = executer("secret-tool search --all service net.ovrelia.desktop account " + compte + " 2>&1");
  int n = 0;
  for (std::size_t p = 0; (p = s.texte.find("\nlabel = ", p)) != std::string::npos; ++p) ++n;
  if (s.texte.starts_with("label = ")) ++n;
  return n;
}

bool trousseauPresent() {
  // Only the exact value "present" enables these tests. "absent" instead enables SansTrousseau
  // below.
  const char* mode = std::getenv("OVRELIA_ESSAI_TROUSSEAU");
  return mode != nullptr && std::string(mode) == "present";
}

class Trousseau : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping rather than failing lets ordinary test runs without a keyring pass.
    if (!trousseauPresent()) GTEST_SKIP() << "lancé hors de avec_trousseau.sh";
  }
};

// The default-constructed store must be visible to secret-tool under service net.ovrelia.desktop,
// with the account as attribute. After each step, both accounts are checked. The configuration
// includes non-ASCII characters so that a byte change shows up. A second ia_effacer must still
// succeed.
TEST_F(Trousseau, CommandsKeepEachEntryUnderTheApplicationName) {
  MagasinLibsecret magasin;
  const Pont pont(magasin);
  const json vide = {{"ok", true}, {"valeur", nullptr}};
  const std::string configuration = R"({"fournisseur":"openai","cle":"sk-été ✓"})";
  struct Etape {
    json message;
    json attendu;
    std::optional<std::string> session;  // what secret-tool sees afterwards
    std::optional<std::string> ia;
  };
  const std::vector<Etape> etapes = {
      {{{"commande", "jeton_lire"}}, vide, std::nullopt, std::nullopt},
      {{{"commande", "jeton_effacer"}}, vide, std::nullopt, std::nullopt},
      {{{"commande", "jeton_ecrire"}, {"arguments", {{"jeton", "t1"}}}}, vide, "t1", std::nullopt},
      {{{"commande", "jeton_ecrire"}, {"arguments", {{"jeton", "t2"}}}}, vide, "t2", std::nullopt},
      {{{"commande", "jeton_lire"}}, {{"ok", true}, {"valeur", "t2"}}, "t2", std::nullopt},
      {{{"commande", "ia_lire"}}, vide, "t2", std::nullopt},
      {{{"commande", "ia_ecrire"}, {"arguments", {{"config", configuration}}}}, vide, "t2", configuration},
      {{{"commande", "ia_lire"}}, {{"ok", true}, {"valeur", configuration}}, "t2", configuration},
      {{{"commande", "jeton_effacer"}}, vide, std::nullopt, configuration},
      {{{"commande", "jeton_lire"}}, vide, std::nullopt, configuration},
      {{{"commande", "ia_effacer"}}, vide, std::nullopt, std::nullopt},
      {{{"commande", "ia_effacer"}}, vide, std::nullopt, std::nullopt},
  };
  for (const auto& etape : etapes) {
    SCOPED_TRACE(etape.message.dump());
    EXPECT_EQ(json::parse(pont.traiter(etape.message.dump())), etape.attendu);
    EXPECT_EQ(secretVu("session"), etape.session);
    EXPECT_EQ(secretVu("ia_config"), etape.ia);
  }
}

// Writing the same account twice must leave exactly one item holding the later value. Erasing it
// must leave none.
TEST_F(Trousseau, WritingAgainReplacesTheEntryInsteadOfAddingOne) {
  MagasinLibsecret magasin;
  magasin.ecrire("session", "premier");
  magasin.ecrire("session", "second");
  EXPECT_EQ(entreesVues("session"), 1);
  EXPECT_EQ(magasin.lire("session"), "second");
  magasin.effacer("session");
  EXPECT_EQ(entreesVues("session"), 0);
}

// The service name given to the constructor separates stores. Erasing through the other name must
// leave our entry intact.
TEST_F(Trousseau, AnotherServiceNameDoesNotSeeOurEntries) {
  MagasinLibsecret nous;
  MagasinLibsecret autre("org.exemple.autre");
  nous.ecrire("session", "a nous");
  EXPECT_EQ(autre.lire("session"), std::nullopt);
  autre.effacer("session");
  EXPECT_EQ(nous.lire("session"), "a nous");
  nous.effacer("session");
}

// Without any Secret Service (OVRELIA_ESSAI_TROUSSEAU=absent, no session bus),
// each command fails with the store's text rather than answering "nothing stored".
TEST(SansTrousseau, CommandsReportTheStoreErrorText) {
  const char* mode = std::getenv("OVRELIA_ESSAI_TROUSSEAU");
  // Runs only when the variable is "absent", the complement of the Trousseau fixture.
  if (mode == nullptr || std::string(mode) != "absent") GTEST_SKIP() << "réservé au lancement sans service";
  MagasinLibsecret magasin;
  const Pont pont(magasin);
  for (const char* message :
       {R"({"commande":"jeton_lire"})", R"({"commande":"ia_lire"})",
        R"({"commande":"jeton_ecrire","arguments":{"jeton":"t"}})", R"({"commande":"jeton_effacer"})"}) {
    SCOPED_TRACE(message);
    // The error text comes from the store and is not fixed here, so the test checks only that it
    // is non-empty.
    const json reponse = json::parse(pont.traiter(message));
    EXPECT_EQ(reponse.at("ok"), false);
    EXPECT_FALSE(reponse.at("erreur").get<std::string>().empty());
  }
}

}  // namespace

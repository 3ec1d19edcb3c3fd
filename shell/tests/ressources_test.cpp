// The embedded table as the web view sees it: which file answers a path,
// with which content type, and the policy on HTML answers only.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "outils_essai.hpp"
#include "ressources/politique.hpp"
#include "ressources/serveur.hpp"
#include "ressources/types_contenu.hpp"

namespace ovrelia::bureau {
const TableRessources& ressourcesEssai();  // packed from tests/donnees/page
}

namespace {

using namespace ovrelia::bureau;
namespace fs = std::filesystem;

// Holds the same files that ressourcesEssai() packs. Each answer's bytes can then be compared with
// the file on disk.
const fs::path pageEssai = OVRELIA_PAGE_ESSAI_DIR;
// Only its presence or absence on each answer is checked here; its content is not.
const std::string politique = "default-src 'self'";

struct Cas {
  std::string demande;
  std::string fichier;  // the table entry expected to answer
  std::string type;
};

// Paths are answered in this order: an exact match; "" and "/" give the index; the path with
// ".html" appended; and percent-decoded names, so "%20" matches a space. Any path still unmatched
// gets index.html, including paths that differ only in case. Unknown extensions get
// application/octet-stream.
TEST(ServeurRessources, AnswersEachPathWithTheRightFileAndType) {
  const std::vector<Cas> cas = {
      {"/index.html", "/index.html", "text/html; charset=utf-8"},
      {"/", "/index.html", "text/html; charset=utf-8"},
      {"", "/index.html", "text/html; charset=utf-8"},
      {"/a-propos.html", "/a-propos.html", "text/html; charset=utf-8"},
      {"/a-propos", "/a-propos.html", "text/html; charset=utf-8"},  // the ".html" retry
      {"/assets/app.js", "/assets/app.js", "text/javascript; charset=utf-8"},
      {"/assets/style.css", "/assets/style.css", "text/css; charset=utf-8"},
      {"/assets/module.wasm", "/assets/module.wasm", "application/wasm"},
      {"/polices/texte.woff2", "/polices/texte.woff2", "font/woff2"},
      {"/assets/logo%20plein.svg", "/assets/logo plein.svg", "image/svg+xml"},
      {"/assets/LISEZMOI", "/assets/LISEZMOI", "application/octet-stream"},
      // Router addresses and unknown files open the application.
      {"/affaires/3f2a/metre", "/index.html", "text/html; charset=utf-8"},
      {"/assets/absent.js", "/index.html", "text/html; charset=utf-8"},
      {"/assets", "/index.html", "text/html; charset=utf-8"},
      {"/ASSETS/APP.JS", "/index.html", "text/html; charset=utf-8"},
  };
  const ServeurRessources serveur(ressourcesEssai(), politique);
  for (const auto& c : cas) {
    SCOPED_TRACE(c.demande);
    const ReponseRessource reponse = serveur.servir(c.demande);
    EXPECT_EQ(reponse.chemin, c.fichier);
    EXPECT_EQ(reponse.typeContenu, c.type);
    // The leading "/" is stripped because joining an absolute path with std::filesystem's
    // operator/ would replace pageEssai instead of appending to it.
    EXPECT_EQ(reponse.octets, essai::lireFichier(pageEssai / c.fichier.substr(1)));
    // The policy is attached only to answers whose content type is HTML. Scripts, styles, fonts
    // and other files carry none.
    if (estHtml(c.type)) {
      EXPECT_EQ(reponse.politique, politique);
    } else {
      EXPECT_FALSE(reponse.politique.has_value());
    }
  }
}

TEST(ServeurRessources, FailsClearlyWithoutAnIndexPage) {
  // The table has no "/index.html". An unmatched path has nothing to fall back to, and the test
  // expects a runtime_error rather than an empty answer.
  const EntreeRessource seule[] = {{"/assets/app.js", 0, 0, 0}};
  const TableRessources table{seule, nullptr};
  const ServeurRessources serveur(table, politique);
  EXPECT_THROW(serveur.servir("/affaires"), std::runtime_error);
}

// These bytes are not valid packed content for the entry. The server must throw instead of
// returning whatever it produced.
TEST(ServeurRessources, RefusesCorruptedBytesInsteadOfServingThem) {
  const unsigned char octets[] = {0xde, 0xad, 0xbe, 0xef};
  const EntreeRessource entrees[] = {{"/index.html", 0, sizeof octets, 100}};
  const ServeurRessources serveur(TableRessources{entrees, octets}, politique);
  EXPECT_THROW(serveur.servir("/"), std::runtime_error);
}

// A valid %XX escape decodes to one byte, so "%C3%A9" gives the two UTF-8 bytes of "é". A bare
// "%", a non-hex "%zz" or a cut-off "%4" is copied unchanged.
TEST(DecoderChemin, DecodesEscapesAndKeepsMalformedOnes) {
  EXPECT_EQ(decoderChemin("/a%20b%C3%A9"), "/a bé");
  EXPECT_EQ(decoderChemin("/100%"), "/100%");
  EXPECT_EQ(decoderChemin("/%zz%4"), "/%zz%4");
}

// The extension is matched without regard to case. A dot in a directory name, as in
// "/a.b/fichier", does not count, so that file has no extension.
TEST(TypeContenu, FollowsTheExtensionWhateverItsCase) {
  EXPECT_EQ(typeContenu("/assets/Index-AB12.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(typeContenu("/a.b/fichier"), "application/octet-stream");
  EXPECT_EQ(typeContenu("/icone.png"), "image/png");
  EXPECT_EQ(typeContenu("/engine.mjs"), "text/javascript; charset=utf-8");
}

// The built page: every file is packed, byte for byte, and the index page
// carries the policy. Fails when the page was rebuilt but the host was not.
TEST(PageEmbarquee, HoldsEveryFileOfTheBuiltPage) {
  const fs::path dist = OVRELIA_PAGE_DIR;
  const ServeurRessources serveur(ressourcesPage(), politique);
  std::size_t fichiers = 0;
  // Every regular file under the built page must be found and must decompress to identical bytes.
  // Comparing the count afterwards shows that the table holds no entries beyond these files.
  for (const auto& element : fs::recursive_directory_iterator(dist)) {
    if (!element.is_regular_file()) continue;
    ++fichiers;
    // generic_string gives "/" separators on every platform, matching the keys in the table.
    const std::string chemin = "/" + fs::relative(element.path(), dist).generic_string();
    SCOPED_TRACE(chemin);
    const EntreeRessource* entree = serveur.trouver(chemin);
    ASSERT_NE(entree, nullptr);
    EXPECT_EQ(serveur.decompresser(*entree), essai::lireFichier(element.path()));
  }
  EXPECT_EQ(ressourcesPage().entrees.size(), fichiers);
  const ReponseRessource accueil = serveur.servir("/");
  EXPECT_EQ(accueil.chemin, "/index.html");
  EXPECT_EQ(accueil.politique, politique);
}

// Directive name -> its sources, in order.
std::map<std::string, std::vector<std::string>> directives(const std::string& texte) {
  std::map<std::string, std::vector<std::string>> resultat;
  std::istringstream parties(texte);
  std::string partie;
  while (std::getline(parties, partie, ';')) {
    std::istringstream mots(partie);
    std::string nom, source;
    mots >> nom;
    auto& sources = resultat[nom];
    while (mots >> source) sources.push_back(source);
  }
  return resultat;
}

TEST(PolitiqueContenu, LetsThePageReachOnlyItselfAndTheService) {
  const auto d = directives(politiqueContenu("https://service.ovrelia.net", false));
  using V = std::vector<std::string>;
  EXPECT_EQ(d.at("default-src"), V{"'self'"});
  EXPECT_EQ(d.at("connect-src"), (V{"'self'", "https://service.ovrelia.net"}));
  EXPECT_EQ(d.at("style-src"), (V{"'self'", "'unsafe-inline'"}));
  EXPECT_EQ(d.at("font-src"), (V{"'self'", "data:"}));
  EXPECT_EQ(d.at("img-src"), (V{"'self'", "data:", "blob:"}));
  // WebAssembly may be compiled; text may never be evaluated.
  EXPECT_EQ(d.at("script-src"), (V{"'self'", "'wasm-unsafe-eval'"}));
  // Exactly six directives are allowed, so any directive added to the policy fails this test.
  EXPECT_EQ(d.size(), 6u);
}

TEST(PolitiqueContenu, DevelopmentBuildsAlsoReachTheLocalService) {
  // With the flag set, connect-src lists the given service and then two local addresses on port
  // 3000.
  const auto d = directives(politiqueContenu("http://127.0.0.1:8787", true));
  EXPECT_EQ(d.at("connect-src"), (std::vector<std::string>{"'self'", "http://127.0.0.1:8787", "http://127.0.0.1:3000",
                                                           "http://localhost:3000"}));
}

}  // namespace

// The host as a user runs it, under a virtual display with a private keyring
// (see CMakeLists.txt): the window, the page, the bridge into the keyring
// across two runs, and the policy seen from inside the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "bout_en_bout/bureau_lance.hpp"
#include "bout_en_bout/ecouteur_http.hpp"
#include "bout_en_bout/service_lance.hpp"
#include "outils_essai.hpp"

namespace {

using namespace ovrelia::bureau::essai;
using nlohmann::json;
namespace fs = std::filesystem;

const fs::path scripts = OVRELIA_SCRIPTS_ESSAI_DIR;

std::string executer(const std::string& commande, int* statut = nullptr) {
  std::string texte;
  FILE* flux = popen(commande.c_str(), "r");
  if (flux == nullptr) return texte;
  char tampon[512];
  std::size_t lus;
  while ((lus = std::fread(tampon, 1, sizeof tampon, flux)) > 0) texte.append(tampon, lus);
  const int etat = pclose(flux);
  if (statut != nullptr) *statut = etat;
  return texte;
}

// The page script run by the test hook: parameters, helpers, then the script.
std::string preparerScript(const std::string& nom, const json& parametres) {
  const fs::path chemin = fs::temp_directory_path() / ("ovrelia-essai-" + std::to_string(::getpid()) + "-" + nom);
  std::ofstream sortie(chemin);
  sortie << "const parametres = " << parametres.dump() << ";\n"
         << lireFichier(scripts / "commun.js") << "\n"
         << lireFichier(scripts / nom);
  return chemin.string();
}

std::optional<std::string> secretVu(const std::string& compte) {
  int statut = 0;
  const std::string texte =
      executer("secret-tool lookup service net.ovrelia.desktop account " + compte + " 2>/dev/null", &statut);
  if (statut != 0) return std::nullopt;
  return texte;
}

int portService() {
  const std::string origine = OVRELIA_ORIGINE_SERVICE;
  std::smatch m;
  if (std::regex_search(origine, m, std::regex(R"(:(\d+)$)"))) return std::stoi(m[1]);
  return origine.starts_with("https:") ? 443 : 80;
}

// Policy refusals the page met while loading, as printed on its console.
std::string refus(const std::string& sortie) {
  std::string lignes;
  std::size_t debut = 0;
  for (std::size_t fin; (fin = sortie.find('\n', debut)) != std::string::npos; debut = fin + 1) {
    const std::string ligne = sortie.substr(debut, fin - debut);
    if (ligne.find("Refused") != std::string::npos) lignes += ligne + "\n";
  }
  return lignes;
}

// The X id of the top-level window with this role (GTK also makes a small
// hidden leader window with the same title).
std::string fenetreDeRole(const std::string& role) {
  const std::string arbre = executer("xwininfo -root -children 2>/dev/null");
  const std::regex ligne(R"((0x[0-9a-f]+) ")");
  for (std::sregex_iterator it(arbre.begin(), arbre.end(), ligne), fin; it != fin; ++it) {
    const std::string id = (*it)[1];
    if (executer("xprop -id " + id + " WM_WINDOW_ROLE 2>/dev/null").find('"' + role + '"') != std::string::npos) {
      return id;
    }
  }
  return {};
}

// Saves a picture of an X window (or "root") until it shows what `montre`
// looks for, since the screen follows the page's document with a delay;
// false when it never did.
bool capturer(const std::string& fenetre, const std::string& capture,
              const std::function<bool(const std::string&)>& montre) {
  fs::create_directories(fs::path(capture).parent_path());
  for (int essai = 0; essai < 100; ++essai) {
    if (essai > 0) ::usleep(100 * 1000);
    executer("import -window " + fenetre + " '" + capture + "' 2>&1");
    if (montre(capture)) return true;
  }
  return false;
}

// Before the web view has painted the page, the window is one flat colour.
bool peinte(const std::string& image) {
  return std::atoi(executer("identify -format %k '" + image + "' 2>/dev/null").c_str()) > 16;
}

// The signed-in screens are light beside the dark side menu; the sign-in
// form sits on a dark backdrop: tells them apart by the right quarter.
bool ecranClair(const std::string& image) {
  const std::string clarte = executer("convert '" + image +
                                      "' -gravity East -crop 25%x100%+0+0 +repage -colorspace Gray "
                                      "-format '%[fx:mean]' info: 2>/dev/null");
  return std::atof(clarte.c_str()) > 0.6;
}

TEST(Bureau, OpensItsWindowAndLoadsThePageWithinThePolicy) {
  BureauLance bureau(OVRELIA_BUREAU, preparerScript("page.js", json::object()));
  const auto resultat = bureau.attendreResultat();
  ASSERT_TRUE(resultat) << bureau.sortie();
  const json page = resultat->at("page");
  // The page's router moves to its own addresses (the sign-in form here), always inside the app.
  EXPECT_TRUE(page.at("adresse").get<std::string>().starts_with("ovrelia://app/")) << page.at("adresse");
  EXPECT_EQ(page.at("titre"), "OVRELIA");
  EXPECT_EQ(page.at("pont"), "function");
  EXPECT_EQ(page.at("contexteSur"), true);
  EXPECT_EQ(page.at("uuid"), 36);
  // The policy forbids evaluating text as script: code generated with
  // eval/new Function (embind without -sDYNAMIC_EXECUTION=0) stops the page
  // here. Started, with no service running in this test, the sign-in form
  // says the service does not answer.
  EXPECT_EQ(page.at("alerte"), "Le service ne répond pas. Vérifiez votre connexion et réessayez.")
      << "la page n'a pas pu démarrer";
  EXPECT_NE(page.at("moteur"), nullptr);
  EXPECT_EQ(refus(bureau.sortie()), "") << "la politique a refusé une ressource de la page";

  // What the X server knows of the window: title, role `main`, sizes.
  const std::string fenetre = fenetreDeRole("main");
  ASSERT_FALSE(fenetre.empty()) << executer("xwininfo -root -tree 2>&1");
  const std::string proprietes = executer("xprop -id " + fenetre + " WM_NAME WM_NORMAL_HINTS 2>&1");
  EXPECT_NE(proprietes.find("WM_NAME(STRING) = \"OVRELIA\""), std::string::npos) << proprietes;
  EXPECT_NE(proprietes.find("minimum size: 1100 by 700"), std::string::npos) << proprietes;
  const std::string geometrie = executer("xwininfo -id " + fenetre + " 2>&1");
  EXPECT_NE(geometrie.find("Width: 1440"), std::string::npos) << geometrie;
  EXPECT_NE(geometrie.find("Height: 900"), std::string::npos) << geometrie;

  const std::string capture = std::string(OVRELIA_CAPTURES_DIR) + "/bureau-fenetre-principale.png";
  EXPECT_TRUE(capturer("root", capture, peinte)) << "la fenêtre est restée vide : " << capture;

  EXPECT_EQ(bureau.arreter(), 0) << bureau.sortie();
}

TEST(Bureau, KeepsTheTokenAndLocalStorageAcrossRunsUntilErased) {
  const std::string jeton = "jeton-essai-7f3a.é✓";
  const std::string config = R"({"fournisseur":"gemini","cle":"AIza-essai"})";
  {
    BureauLance bureau(OVRELIA_BUREAU, preparerScript("premier_lancement.js", {{"jeton", jeton},
                                                                               {"config", config},
                                                                               {"autre", "http://127.0.0.1:9"},
                                                                               {"service", OVRELIA_ORIGINE_SERVICE}}));
    const auto r = bureau.attendreResultat();
    ASSERT_TRUE(r) << bureau.sortie();
    EXPECT_EQ(r->at("ecritureJeton"), (json{{"valeur", nullptr}}));
    EXPECT_EQ(r->at("lectureJeton"), (json{{"valeur", jeton}}));
    EXPECT_EQ(r->at("ecritureIa"), (json{{"valeur", nullptr}}));
    EXPECT_EQ(r->at("refus").at("inconnue"), (json{{"erreur", "commande inconnue : lire_fichier"}}));
    EXPECT_EQ(r->at("refus").at("nonTexte"),
              (json{{"erreur", "commande jeton_ecrire : argument « jeton » manquant ou non textuel"}}));
    EXPECT_EQ(r->at("refus").at("manquant"),
              (json{{"erreur", "commande ia_ecrire : argument « config » manquant ou non textuel"}}));
    EXPECT_EQ(r->at("pontFige"), true);
    EXPECT_EQ(bureau.arreter(), 0) << bureau.sortie();
  }
  // The entries are in the keyring, where any Secret Service client sees them.
  EXPECT_EQ(secretVu("session"), jeton);
  EXPECT_EQ(secretVu("ia_config"), config);
  {
    BureauLance bureau(OVRELIA_BUREAU, preparerScript("second_lancement.js", json::object()));
    const auto r = bureau.attendreResultat();
    ASSERT_TRUE(r) << bureau.sortie();
    const json vide = {{"valeur", nullptr}};
    EXPECT_EQ(r->at("stockageLocal"), jeton);
    EXPECT_EQ(r->at("lectureJeton"), (json{{"valeur", jeton}}));
    EXPECT_EQ(r->at("lectureIa"), (json{{"valeur", config}}));
    EXPECT_EQ(r->at("apresRafale"), (json{{"valeur", "rafale-3"}}));
    EXPECT_EQ(r->at("effacementJeton"), vide);
    EXPECT_EQ(r->at("relectureJeton"), vide);
    EXPECT_EQ(r->at("effacementIa"), vide);
    EXPECT_EQ(r->at("relectureIa"), vide);
    EXPECT_EQ(r->at("effacementRepete"), vide);
    EXPECT_EQ(bureau.arreter(), 0) << bureau.sortie();
  }
  EXPECT_EQ(secretVu("session"), std::nullopt);
  EXPECT_EQ(secretVu("ia_config"), std::nullopt);
}

TEST(Bureau, PolicyKeepsThePageAwayFromOtherOrigins) {
  EcouteurHttp autre(0);
  ASSERT_TRUE(autre.ouvert());
  // The service's port may already be served (a service run by hand): then
  // that server answers the page instead of ours, which is just as good.
  EcouteurHttp service(portService());
  BureauLance bureau(OVRELIA_BUREAU, preparerScript("premier_lancement.js", {{"jeton", "jeton-sonde"},
                                                                             {"config", "{}"},
                                                                             {"autre", autre.origine()},
                                                                             {"service", OVRELIA_ORIGINE_SERVICE}}));
  const auto r = bureau.attendreResultat();
  ASSERT_TRUE(r) << bureau.sortie();
  EXPECT_EQ(r->at("fetchAutre"), "bloque");
  EXPECT_EQ(r->at("scriptAutre"), "bloque");
  // The service itself stays reachable, so the refusals above are the policy's.
  EXPECT_EQ(r->at("fetchService"), "permis");
  if (service.ouvert()) {
    EXPECT_GE(service.requetes(), 1);
    EXPECT_EQ(r->at("appelService"), (json{{"ok", true}}));
    const std::string tete = service.derniereTete();
    EXPECT_NE(tete.find("GET /moi "), std::string::npos) << tete;
    EXPECT_NE(tete.find("Origin: ovrelia://app\r\n"), std::string::npos) << tete;
    EXPECT_NE(tete.find("Bearer jeton-sonde"), std::string::npos) << tete;
  }
  // The page hears of each refusal (script loads report script-src-elem).
  const json& violations = r->at("violations");
  ASSERT_EQ(violations.size(), 2u) << violations;
  EXPECT_EQ(violations[0].at("directive"), "connect-src");
  EXPECT_EQ(violations[0].at("adresse"), autre.origine() + "/fetch");
  EXPECT_TRUE(violations[1].at("directive").get<std::string>().starts_with("script-src")) << violations;
  EXPECT_EQ(violations[1].at("adresse"), autre.origine() + "/script.js");
  EXPECT_EQ(r->at("nouvelleFenetre"), "refusee");
  EXPECT_TRUE(r->at("adresseFinale").get<std::string>().starts_with("ovrelia://app/")) << r->at("adresseFinale");
  EXPECT_EQ(bureau.arreter(), 0) << bureau.sortie();
  // Counted once the host is gone, so that a late request would show too.
  EXPECT_EQ(autre.requetes(), 0) << "une requête a quitté la page vers " << autre.origine() << " :\n"
                                 << autre.derniereTete();
  // Leave the keyring as we found it.
  executer("secret-tool clear service net.ovrelia.desktop account session");
  executer("secret-tool clear service net.ovrelia.desktop account ia_config");
}

// The service's host when the page calls it on this machine over plain HTTP,
// where the test can run it.
std::optional<std::string> hoteServiceLocal() {
  std::smatch m;
  const std::string origine = OVRELIA_ORIGINE_SERVICE;
  if (!std::regex_match(origine, m, std::regex(R"(http://([^/:]+)(:\d+)?)"))) return std::nullopt;
  if (m[1] == "localhost") return "127.0.0.1";
  if (std::regex_match(m[1].str(), std::regex(R"(127\.\d+\.\d+\.\d+)"))) return m[1].str();
  return std::nullopt;
}

// The host's own folders: the page's local storage, the web view's caches.
std::vector<fs::path> dossiersBureau() {
  std::vector<fs::path> dossiers;
  for (const auto& [variable, defaut] : {std::pair{"XDG_DATA_HOME", ".local/share"}, {"XDG_CACHE_HOME", ".cache"}}) {
    const char* valeur = std::getenv(variable);
    const fs::path base =
        valeur != nullptr && *valeur != '\0' ? fs::path(valeur) : fs::path(std::getenv("HOME")) / defaut;
    dossiers.push_back(base / "net.ovrelia.desktop");
  }
  return dossiers;
}

// The files under these folders whose bytes hold this text.
std::string fichiersContenant(const std::vector<fs::path>& dossiers, const std::string& texte) {
  std::string trouves;
  for (const auto& dossier : dossiers) {
    std::error_code erreur;
    for (fs::recursive_directory_iterator it(dossier, erreur), fin; !erreur && it != fin; it.increment(erreur)) {
      if (it->is_regular_file() && lireFichier(it->path()).find(texte) != std::string::npos) {
        trouves += it->path().string() + "\n";
      }
    }
  }
  return trouves;
}

TEST(Bureau, SignsInAgainstTheServiceAndStaysSignedInUntilSignOut) {
  const auto hote = hoteServiceLocal();
  if (!hote) GTEST_SKIP() << "la page appelle un service distant : " << OVRELIA_ORIGINE_SERVICE;
  ServiceLance service(OVRELIA_SERVICE, *hote, portService(), "ovrelia://app", OVRELIA_ESSAIS_DIR);
  ASSERT_TRUE(service.demarre()) << service.erreur();
  const json compte = {{"service", OVRELIA_ORIGINE_SERVICE},
                       {"nom", "Awa Traoré"},
                       {"email", "awa.traore@btp-essai.ci"},
                       {"motDePasse", "ciment-et-sable-42"},
                       {"entreprise", "Traoré Bâtiment"}};
  {
    BureauLance bureau(OVRELIA_BUREAU, preparerScript("connexion.js", compte));
    const auto r = bureau.attendreResultat();
    ASSERT_TRUE(r) << bureau.sortie() << service.journal();
    EXPECT_NE(r->at("ouverture").at("adresse").get<std::string>().find("/connexion"), std::string::npos)
        << r->at("ouverture");
    ASSERT_EQ(r->at("inscription"), 201) << service.journal();
    const json& ecran = r->at("connecte");
    EXPECT_EQ(ecran.at("alerte"), nullptr);
    EXPECT_EQ(ecran.at("chemin"), "/affaires");
    EXPECT_EQ(ecran.at("liste"), true);
    EXPECT_EQ(ecran.at("menuCompte"), true);
    const std::string fenetre = fenetreDeRole("main");
    ASSERT_FALSE(fenetre.empty()) << executer("xwininfo -root -tree 2>&1");
    const std::string capture = std::string(OVRELIA_CAPTURES_DIR) + "/bureau-connecte.png";
    EXPECT_TRUE(capturer(fenetre, capture, ecranClair)) << "l'écran n'a pas quitté la connexion : " << capture;
    EXPECT_EQ(bureau.arreter(), 0) << bureau.sortie();
  }
  // The session token is in the keyring, where any Secret Service client sees it.
  const auto jeton = secretVu("session");
  ASSERT_TRUE(jeton && !jeton->empty()) << "aucun jeton dans le trousseau après la connexion";
  // Nowhere else: no clear copy on disk (the service's session cookie holds
  // it too), so only the keyring can carry the session into the next run.
  EXPECT_EQ(fichiersContenant(dossiersBureau(), *jeton), "") << "le jeton est écrit en clair sur le disque";
  {
    json parametres = compte;
    parametres["jeton"] = *jeton;
    BureauLance bureau(OVRELIA_BUREAU, preparerScript("relance.js", parametres));
    const auto r = bureau.attendreResultat();
    ASSERT_TRUE(r) << bureau.sortie() << service.journal();
    const json& ecran = r->at("ouverture");
    EXPECT_EQ(ecran.at("chemin"), "/affaires") << ecran;
    ASSERT_EQ(ecran.at("liste"), true) << "la relance n'est pas restée connectée : " << ecran;
    EXPECT_EQ(ecran.at("menuCompte"), true) << ecran;
    EXPECT_EQ(ecran.at("formulaire"), false) << ecran;
    // The stored text is this user's session at the service.
    EXPECT_EQ(r->at("jetonDuTrousseau"), (json{{"statut", 200}, {"email", compte["email"]}}));
    EXPECT_EQ(r->at("deconnecte"), (json{{"chemin", "/connexion"}, {"formulaire", true}}));
    EXPECT_EQ(r->at("jetonApresDeconnexion").at("statut"), 401);
    EXPECT_EQ(bureau.arreter(), 0) << bureau.sortie();
  }
  EXPECT_EQ(secretVu("session"), std::nullopt) << "le jeton est resté dans le trousseau après la déconnexion";
  {
    // Signed out stays signed out: the next start asks for the sign-in again.
    BureauLance bureau(OVRELIA_BUREAU, preparerScript("page.js", json::object()));
    const auto r = bureau.attendreResultat();
    ASSERT_TRUE(r) << bureau.sortie();
    EXPECT_NE(r->at("page").at("adresse").get<std::string>().find("/connexion"), std::string::npos) << r->at("page");
    EXPECT_EQ(bureau.arreter(), 0) << bureau.sortie();
  }
}

}  // namespace

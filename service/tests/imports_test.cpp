// Import jobs through the real service with the fake provider: the lifecycle,
// the failures a job reports, the limits, the organisations kept apart, jobs
// surviving their process in the base, and the key kept out of every trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "faux_fournisseur.hpp"
#include "pdf_essai.hpp"
#include "support.hpp"

namespace ovrelia::essais {
namespace {

// Reads the whole file as raw bytes. Iostreams do not throw by default, so a missing file gives an
// empty string, and the key test guards against that by checking that what it read is not empty.
std::string lireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream t;
  t << f.rdbuf();
  return t.str();
}

// Writes the key and a newline to one fixed path under the test temp directory, then narrows the
// file to owner read and write with mode 0600. Every call overwrites the same file.
std::string fichierCle(const std::string& cle) {
  std::filesystem::create_directories(OVRELIA_TESTS_TMP);
  const std::string chemin = std::string(OVRELIA_TESTS_TMP) + "/cle-ia";
  std::ofstream(chemin) << cle << "\n";
  chmod(chemin.c_str(), 0600);
  return chemin;
}

// Builds the flags that point a service at the fake under the provider name "gemini" with model
// "modele-a", the fake's URL, and a key file holding the fake's key. A test's extra flags are
// appended after these, so {"--imports-bloc", "5"} ends the list. Results later report the model
// as "gemini/modele-a".
std::vector<std::string> optionsIa(const FauxFournisseur& f, std::vector<std::string> autres = {}) {
  std::vector<std::string> o = {"--ia-fournisseur",
                                "gemini",
                                "--ia-modele",
                                "modele-a",
                                "--ia-url",
                                f.url(),
                                "--ia-cle-fichier",
                                fichierCle(f.cle()),
                                "--ia-delai-ms",
                                "3000",
                                "--ia-attente-ms",
                                "1",
                                "--imports-battement-ms",
                                "200"};
  o.insert(o.end(), autres.begin(), autres.end());
  return o;
}

// Hand-builds a multipart/form-data body with one part named "fichier". The part carries the given
// filename and the bytes verbatim as application/octet-stream, and the body is closed by the
// boundary followed by "--". The optional query is appended to the path, so "?genre=inconnu" posts
// to "/imports?genre=inconnu".
Reponse televerser(Client& c, const std::string& jeton, const std::string& nom, const std::string& octets,
                   const std::string& requete = "") {
  const std::string limite = "----ovrelia-essai-7f3a";
  std::string corps = "--" + limite + "\r\nContent-Disposition: form-data; name=\"fichier\"; filename=\"" + nom +
                      "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + octets + "\r\n--" + limite + "--\r\n";
  return c.appeler("POST", "/imports" + requete, corps, jeton, {}, "multipart/form-data; boundary=" + limite);
}

// Polls the job every 50 ms for at most 300 rounds, roughly 15 s plus request time. It returns the
// first body that is no longer "en_cours", and returns any non-200 body as it is, such as a 404
// for a forgotten job. On timeout it records a non-fatal failure showing the last running state
// and returns a null json, which callers can test with is_object.
json attendreFin(Client& c, const std::string& jeton, const std::string& id) {
  json dernier;
  for (int i = 0; i < 300; ++i) {
    Reponse r = c.get("/imports/" + id, jeton);
    if (r.statut != 200) return r.corps;
    if (r.corps["etat"] != "en_cours") return r.corps;
    dernier = r.corps;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "toujours en cours : " << dernier.dump();
  return nullptr;
}

// Loaded once at static initialisation and reused as the well-formed spreadsheet upload across
// tests. The file name given at upload varies; the bytes do not.
const std::string kDqe = lireFichier(std::string(OVRELIA_BORDEREAUX_DIR) + "/dqe_lots.xlsx");

// Runs one job to completion with the fake answering automatically and "--imports-bloc" set to 5.
// The job must report more than one unit of progress, finish with "fait" equal to "total", and
// carry the model tag on both "resultat" and "analyse".
TEST(Imports, UnDqeAnalyseDeBoutEnBoutEtGardeSonResultat) {
  FauxFournisseur faux;
  faux.automatique(true);
  Service s(nouvelleBase(), optionsIa(faux, {"--imports-bloc", "5"}));
  Client c(s.port());
  EXPECT_EQ(c.get("/ia").corps, (json{{"disponible", true}}));
  Compte k = inscrire(c, "imports");
  Reponse r = televerser(c, k.jeton, "dqe.xlsx", kDqe);
  ASSERT_EQ(r.statut, 200) << r.brut;
  const std::string id = r.corps["id"];
  const json fin = attendreFin(c, k.jeton, id);
  ASSERT_EQ(fin["etat"], "terminee") << fin.dump();
  EXPECT_EQ(fin["id"], id);
  EXPECT_GT(fin["avancement"]["total"].get<int>(), 1);
  EXPECT_EQ(fin["avancement"]["fait"], fin["avancement"]["total"]);
  EXPECT_EQ(fin["resultat"]["modele"], "gemini/modele-a");
  EXPECT_FALSE(fin["resultat"]["elements"].empty());
  EXPECT_EQ(fin["analyse"]["modele"], "gemini/modele-a");
  // Polled again: the kept result, without a new analysis.
  const std::size_t appels = faux.requetes().size();
  EXPECT_EQ(c.get("/imports/" + id, k.jeton).corps, fin);
  EXPECT_EQ(faux.requetes().size(), appels);
  // Another organisation does not see it; nobody without a session does.
  Compte autre = inscrire(c, "autre");
  // Another organisation's session gets 404 rather than a permission error, while a request with
  // no token at all gets 401.
  EXPECT_EQ(c.get("/imports/" + id, autre.jeton).statut, 404);
  EXPECT_EQ(c.get("/imports/" + id).statut, 401);
}

// The fake is not automatic here. The two queued bodies answer the service's two requests in turn:
// the sheet and currency description first, then the lines.
TEST(Imports, UnPdfEstLuParLeModeleEtSesValeursFontLaProposition) {
  FauxFournisseur faux;
  Service s(nouvelleBase(), optionsIa(faux));
  Client c(s.port());
  Compte k = inscrire(c, "pdf");
  const json document = {
      {"feuilles", json::array({{{"index", 0}, {"role", "dqe"}, {"importer", true}, {"raison", ""}}})},
      {"colonnes", json::array()},
      {"devise", "XOF"},
      {"tauxTva", nullptr},
      {"multiplicateur", nullptr},
      {"remarques", json::array()}};
  const json lignes = {
      {"lignes", json::array({{{"feuille", 0},
                               {"ligne", 1},
                               {"type", "poste"},
                               {"parent", nullptr},
                               {"code", "1.1"},
                               {"designation", "Fouilles"},
                               {"unite", "m3"},
                               {"confiance", 0.95},
                               {"remarque", nullptr},
                               {"valeurs", {{"quantite", "12.5"}, {"pu", "8000"}, {"montant", "100000"}}}}})}};
  faux.ajouter(FauxFournisseur::gemini(document.dump()));
  faux.ajouter(FauxFournisseur::gemini(lignes.dump()));
  const std::string pdf = pdfDeLignes({{{50, "1.1"}, {100, "Fouilles"}}});
  const json fin = attendreFin(c, k.jeton, televerser(c, k.jeton, "dqe.pdf", pdf).corps["id"]);
  ASSERT_EQ(fin["etat"], "terminee") << fin.dump();
  const json& e = fin["resultat"]["elements"][0];
  // The string values the model gave under "valeurs" come through on the element unchanged, e.g.
  // "12.5" stays "12.5".
  EXPECT_EQ(e["quantite"], "12.5");
  EXPECT_EQ(e["pu"], "8000");
  EXPECT_EQ(e["montant"], "100000");
  ASSERT_EQ(faux.requetes().size(), 2u);
  // The first request's first part carries "inlineData", so the PDF is sent to the model as inline
  // data.
  EXPECT_TRUE(faux.requetes()[0].corps["contents"][0]["parts"][0].contains("inlineData"));
}

// Each case queues its own replies and uploads under the bare name "f", so the format is judged
// from the bytes: the spreadsheet still reaches the provider in the first three cases. The upload
// itself is answered 200; the failure only shows later, as the job's "erreur" code and message.
TEST(Imports, UnEchecDevientLErreurDuTravail) {
  FauxFournisseur faux;
  Service s(nouvelleBase(), optionsIa(faux));
  Client c(s.port());
  Compte k = inscrire(c, "echecs");
  struct Cas {
    const char* nom;
    std::string fichier;
    std::vector<ReponseFausse> reponses;
    std::string code, message;
  };
  // Eight fixed leading bytes padded with 600 zero bytes, expected to end as "format_xls"; no
  // reply is queued for this case.
  const std::string xls = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
  // Three queued 503 replies end as "ia_reessayer" with the status in the message. A MAX_TOKENS
  // finish on a scanned PDF ends as "ia_tronquee", and a SAFETY finish ends as "ia_refus".
  const std::vector<Cas> cas = {
      {"refus",
       kDqe,
       {FauxFournisseur::gemini("{}", "SAFETY")},
       "ia_refus",
       "r\xC3\xA9ponse bloqu\xC3\xA9"
       "e : SAFETY"},
      {"pas du JSON",
       kDqe,
       {FauxFournisseur::gemini("bonjour")},
       "ia_definitive",
       "r\xC3\xA9ponse qui n'est pas du JSON"},
      {"indisponible",
       kDqe,
       {FauxFournisseur::erreur(503), FauxFournisseur::erreur(503), FauxFournisseur::erreur(503)},
       "ia_reessayer",
       "HTTP 503"},
      {"xls", xls, {}, "format_xls", "xls"},
      {"inconnu", "bonjour", {}, "format_inconnu", "inconnu"},
      {"scan",
       pdfScanne(),
       {FauxFournisseur::gemini("{}", "MAX_TOKENS")},
       "ia_tronquee",
       "r\xC3\xA9ponse coup\xC3\xA9"
       "e"},
  };
  for (const Cas& x : cas) {
    faux.oublier();
    for (const auto& r : x.reponses) faux.ajouter(r);
    Reponse r = televerser(c, k.jeton, "f", x.fichier);
    ASSERT_EQ(r.statut, 200) << x.nom << r.brut;
    const json fin = attendreFin(c, k.jeton, r.corps["id"]);
    // A timed-out wait returns null, so this stops the case before indexing it and prints how many
    // requests the fake received.
    ASSERT_TRUE(fin.is_object()) << x.nom << " : " << faux.requetes().size() << " requêtes";
    EXPECT_EQ(fin["etat"], "erreur") << x.nom;
    EXPECT_EQ(fin["erreur"]["code"], x.code) << x.nom;
    EXPECT_EQ(fin["erreur"]["message"], x.message) << x.nom;
  }
}

TEST(Imports, TailleEtNombreDImportsBornes) {
  FauxFournisseur faux;
  Service s(nouvelleBase(), optionsIa(faux, {"--imports-taille-max", "20000", "--imports-par-organisation", "1"}));
  Client c(s.port());
  Compte k = inscrire(c, "bornes");
  // A 30000-byte body over the 20000 limit is refused with 413 before any job exists.
  EXPECT_EQ(televerser(c, k.jeton, "gros.xlsx", std::string(30000, 'x')).statut, 413);
  // The first one waits on a slow provider: the organisation's second is refused, another organisation's passes.
  faux.ajouter({200, "", 1500});
  faux.automatique(true);
  // With "--imports-par-organisation" at 1, this job takes the organisation's single slot for as
  // long as the slow queued reply lasts.
  Reponse premier = televerser(c, k.jeton, "a.xlsx", kDqe);
  ASSERT_EQ(premier.statut, 200) << premier.brut;
  Reponse second = televerser(c, k.jeton, "b.xlsx", kDqe);
  EXPECT_EQ(second.statut, 429);
  EXPECT_EQ(second.code(), "occupe");
  Compte autre = inscrire(c, "bornes-autre");
  EXPECT_EQ(televerser(c, autre.jeton, "c.xlsx", kDqe).statut, 200);
  // Sent while the slot is still taken, yet answered 400 rather than 429, so the request's own
  // checks run before the per-organisation count.
  EXPECT_EQ(televerser(c, k.jeton, "d.xlsx", "", "?genre=inconnu").statut, 400);
  // The result is ignored; the wait only frees the slot for the next upload.
  attendreFin(c, k.jeton, premier.corps["id"]);
  // Once it ended, the organisation may import again.
  EXPECT_EQ(televerser(c, k.jeton, "e.xlsx", kDqe).statut, 200);
}

TEST(Imports, UnTravailTropLongEchoueEtUnResultatNEstGardeQuUnTemps) {
  FauxFournisseur faux;
  faux.automatique(true);
  // The test expects the 2500 ms provider delay below to outlast "--imports-duree-max", and the
  // 2500 ms sleep further down to outlast "--imports-conservation".
  Service s(nouvelleBase(), optionsIa(faux, {"--imports-duree-max", "1", "--imports-conservation", "2"}));
  Client c(s.port());
  Compte k = inscrire(c, "durees");
  // The provider still thinking past the job's deadline: the poller learns it, it does not wait on.
  faux.ajouter({200, "", 2500});
  const json trop = attendreFin(c, k.jeton, televerser(c, k.jeton, "a.xlsx", kDqe).corps["id"]);
  EXPECT_EQ(trop["etat"], "erreur");
  // A job cut off for taking too long reports the generic "interne" code with its own message, not
  // a provider code.
  EXPECT_EQ(trop["erreur"]["code"], "interne");
  EXPECT_EQ(trop["erreur"]["message"],
            "analyse trop longue : abandonn\xC3\xA9"
            "e");
  // A finished result is answered while kept, then forgotten.
  const std::string id = televerser(c, k.jeton, "b.xlsx", kDqe).corps["id"];
  EXPECT_EQ(attendreFin(c, k.jeton, id)["etat"], "terminee");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(c.get("/imports/" + id, k.jeton).statut, 404);
}

// Without provider flags, "/ia" reports unavailable, and the refusal comes on the upload response
// itself rather than through a job.
TEST(Imports, SansFournisseurLAnalyseNEstPasOfferte) {
  Service s(nouvelleBase());
  Client c(s.port());
  EXPECT_EQ(c.get("/ia").corps, (json{{"disponible", false}}));
  Compte k = inscrire(c, "sans-ia");
  EXPECT_EQ(televerser(c, k.jeton, "a.xlsx", kDqe).code(), "ia_indisponible");
}

TEST(Imports, UnTravailDontLeProcessusEstMortEstSignaleEnEchec) {
  FauxFournisseur faux;
  faux.ajouter({200, "", 2500});  // the provider still thinking when the process dies
  const std::string base = nouvelleBase();
  // Held by unique_ptr so the test can kill it mid-job and then start a second service on the same
  // base.
  auto a = std::make_unique<Service>(base, optionsIa(faux));
  Client ca(a->port());
  Compte k = inscrire(ca, "mort");
  const std::string id = televerser(ca, k.jeton, "a.xlsx", kDqe).corps["id"];
  // Checked before the kill, so the job is known to be stored as running.
  EXPECT_EQ(ca.get("/imports/" + id, k.jeton).corps["etat"], "en_cours");
  a->tuer();
  Service b(base, optionsIa(faux));
  Client cb(b.port());
  // The restarted service must turn the orphaned running job into an "interne" error. Otherwise
  // attendreFin would fail the test after its 300 polls.
  const json fin = attendreFin(cb, k.jeton, id);
  EXPECT_EQ(fin["etat"], "erreur");
  EXPECT_EQ(fin["erreur"]["code"], "interne");
}

TEST(Imports, DeuxProcessusServentLesMemesTravaux) {
  // Skipped unless the base is PostgreSQL, since both services must see the same jobs.
  if (!surPostgres()) GTEST_SKIP() << "plusieurs processus partagent une base PostgreSQL";
  FauxFournisseur faux;
  faux.automatique(true);
  // The document pass answers late: the job is seen running through the other process first.
  ReponseFausse lente = FauxFournisseur::gemini(json{
      {"feuilles", json::array({{{"index", 0}, {"role", "dqe"}, {"importer", true}, {"raison", ""}}})},
      {"colonnes", json::array()},
      {"devise", nullptr},
      {"tauxTva", nullptr},
      {"multiplicateur", nullptr},
      {"remarques", json::array()}}.dump());
  // The 800 ms delay leaves time for the second process to see the job as "en_cours" before the
  // first pass returns. After that, the automatic answers finish the job.
  lente.delaiMs = 800;
  faux.ajouter(lente);
  Service a(nouvelleBase(), optionsIa(faux)), b(nouvelleBase(), optionsIa(faux));
  Client ca(a.port()), cb(b.port());
  Compte k = inscrire(ca, "deux");
  const std::string id = televerser(ca, k.jeton, "a.xlsx", kDqe).corps["id"];
  EXPECT_EQ(cb.get("/imports/" + id, k.jeton).corps["etat"], "en_cours");
  const json fin = attendreFin(cb, k.jeton, id);
  EXPECT_EQ(fin["etat"], "terminee") << fin.dump();
  // Both processes must return the identical final body, whichever one is asked.
  EXPECT_EQ(ca.get("/imports/" + id, k.jeton).corps, fin);
}

TEST(Imports, LaCleNeSeTrouveNiDansLaBaseNiDansLeJournalNiDansLesReponses) {
  // The fake is built with a distinctive key so that any copy of it can be searched for in
  // responses, the log file and the base.
  FauxFournisseur faux("cle-ZK93-tres-secrete");
  faux.automatique(true);
  const std::string base = nouvelleBase();
  const std::string journal = std::string(OVRELIA_TESTS_TMP) + "/journal-cle.txt";
  // Removed first so that only this run's log lines are searched.
  std::filesystem::remove(journal);
  std::string reponses;
  {
    // A 500 makes the service log; the key file is read at start.
    Service s(base, optionsIa(faux), journal);
    Client c(s.port());
    Compte k = inscrire(c, "cle");
    reponses += c.get("/ia").brut;
    const Reponse r = televerser(c, k.jeton, "a.xlsx", kDqe);
    reponses += r.brut;
    reponses += attendreFin(c, k.jeton, r.corps["id"]).dump();
    // The second job meets a 401 "bad key" reply, a failure path whose final body is also
    // collected.
    faux.ajouter(FauxFournisseur::erreur(401, "bad key"));
    const Reponse r2 = televerser(c, k.jeton, "b.xlsx", kDqe);
    reponses += attendreFin(c, k.jeton, r2.corps["id"]).dump();
    // The key did reach the provider in the "x-goog-api-key" header, so its absence everywhere
    // else is not because it was never loaded.
    EXPECT_EQ(faux.requetes().front().entetes.find("x-goog-api-key")->second, faux.cle());
  }
  EXPECT_EQ(reponses.find(faux.cle()), std::string::npos);
  EXPECT_EQ(lireFichier(journal).find(faux.cle()), std::string::npos);
  if (!surPostgres()) {
    // The base locator without its first seven characters is taken as the SQLite file path. The
    // "-wal" file is added because recent writes may sit only in the write-ahead log.
    const std::string chemin = base.substr(7);
    std::string contenu = lireFichier(chemin) + lireFichier(chemin + "-wal");
    // A wrong path would read as empty and make the search below pass trivially; this check rules
    // that out.
    EXPECT_FALSE(contenu.empty());
    EXPECT_EQ(contenu.find(faux.cle()), std::string::npos);
  }
}

TEST(Imports, CompositionProposeeEtControlee) {
  FauxFournisseur faux;
  Service s(nouvelleBase(), optionsIa(faux));
  Client c(s.port());
  Compte k = inscrire(c, "composition");
  // The queued reply mixes three kinds of line. The first is a known resource that also proposes a
  // new one. The second is an id absent from the catalogue with no new resource. The third is a
  // new resource with a padded name, a zero quantity and a spelled-out loss.
  const json reponse = {
      {"hypotheses", {"béton dosé à 350 kg/m3"}},
      {"lignes", json::array({
                     {{"ressourceId", "r-ciment"},
                      {"nouvelle", {{"designation", "x"}, {"nature", "materiau"}, {"unite", "t"}}},
                      {"quantite", "0,35"},
                      {"perte", "5 %"},
                      {"justification", "dosage 350"}},
                     {{"ressourceId", "inventee"},
                      {"nouvelle", nullptr},
                      {"quantite", "1"},
                      {"perte", ""},
                      {"justification", ""}},
                     {{"ressourceId", nullptr},
                      {"nouvelle", {{"designation", " Gravier 5/15 "}, {"nature", "materiau"}, {"unite", "m3"}}},
                      {"quantite", "0"},
                      {"perte", "cinq"},
                      {"justification", ""}},
                 })}};
  faux.ajouter(FauxFournisseur::gemini(reponse.dump()));
  const json demande = {{"designation", "Béton pour poteaux"},
                        {"unite", "m3"},
                        {"precisions", "dosé à 350"},
                        {"langue", "fr"},
                        {"ressources", json::array({{{"id", "r-ciment"},
                                                     {"code", "MAT001"},
                                                     {"designation", "Ciment"},
                                                     {"nature", "materiau"},
                                                     {"unite", "t"}}})}};
  Reponse r = c.post("/ouvrages/composer", demande, k.jeton);
  ASSERT_EQ(r.statut, 200) << r.brut;
  EXPECT_EQ(r.corps["modele"], "gemini/modele-a");
  const json& l = r.corps["lignes"];
  ASSERT_EQ(l.size(), 3u);
  // A known resource loses its new one; numbers read with a point; a loss without its sign.
  EXPECT_EQ(l[0]["ressourceId"], "r-ciment");
  EXPECT_TRUE(l[0]["nouvelle"].is_null());
  EXPECT_EQ(l[0]["quantite"], "0.35");
  EXPECT_EQ(l[0]["perte"], "5");
  EXPECT_TRUE(l[0]["alertes"].empty());
  // The invented id gets both alerts in this order, and its empty loss becomes "0".
  EXPECT_EQ(l[1]["alertes"], json::array({"ressource_inconnue", "nouvelle_incomplete"}));
  EXPECT_EQ(l[1]["perte"], "0");
  EXPECT_EQ(l[2]["nouvelle"]["designation"], "Gravier 5/15");
  EXPECT_EQ(l[2]["nouvelle"]["unite"], "m\xC2\xB3");
  // " Gravier 5/15 " comes back trimmed, and "m3" comes back in the escaped form expected here.
  // The zero quantity and the "cinq" loss each raise an alert, yet the line is still returned.
  EXPECT_EQ(l[2]["alertes"], json::array({"quantite_invalide", "perte_invalide"}));
  const auto q = faux.requetes();
  ASSERT_EQ(q.size(), 1u);
  const json& parts = q[0].corps["contents"][0]["parts"];
  // The catalogue is sent as a header line followed by one pipe-separated line per requested
  // resource. The ouvrage's designation, unit, precisions and language follow as a second part.
  EXPECT_EQ(parts[0]["text"],
            "Catalogue (identifiant | code | d\xC3\xA9signation | nature | unit\xC3\xA9) :\nr-ciment | MAT001 | Ciment "
            "| materiau | t");
  EXPECT_EQ(parts[1]["text"],
            "Ouvrage : B\xC3\xA9ton pour poteaux\nUnit\xC3\xA9 de l'ouvrage : m3\nPr\xC3\xA9"
            "cisions : dos\xC3\xA9 \xC3\xA0 350\nLangue des justifications : fr");
  // rfind with position 0 can only match at the start, so this checks that the system instruction
  // begins with the expected prefix.
  EXPECT_EQ(q[0].corps["systemInstruction"]["parts"][0]["text"].get<std::string>().rfind("Tu es m\xC3\xA9treur", 0),
            0u);

  // Outside its bounds, the request is refused before the provider is asked.
  json court = demande;
  court["designation"] = "B";
  // A one-character designation is refused as "demande_invalide". The final count of 2 shows it
  // never reached the provider, while the SAFETY reply afterwards maps to "ia_refus".
  EXPECT_EQ(c.post("/ouvrages/composer", court, k.jeton).code(), "demande_invalide");
  faux.ajouter(FauxFournisseur::gemini("{}", "SAFETY"));
  EXPECT_EQ(c.post("/ouvrages/composer", demande, k.jeton).code(), "ia_refus");
  EXPECT_EQ(faux.requetes().size(), 2u);
}

}  // namespace
}  // namespace ovrelia::essais

// The AI analysers against the fake provider over loopback: requests as each
// protocol expects them, every failure nature, attempts and waits, fallback
// models and response modes, and the PDF paths.
#include <gtest/gtest.h>

#include "faux_fournisseur.hpp"
#include "ia/analyseurs.hpp"
#include "ia/base64.hpp"
#include "ia/texte_pdf.hpp"
#include "imports/consignes.hpp"
#include "imports/schemas.hpp"
#include "pdf_essai.hpp"

namespace ovrelia::essais {
namespace {

using service::AnalyseurGemini;
using service::AnalyseurOpenAICompatible;
using service::ErreurIA;
using service::NatureIA;

// A first-pass answer that the document schema accepts. It is the canned model output for most
// tests and is compared back whole after parsing.
const json kDocument = {
    {"feuilles", json::array({{{"index", 0}, {"role", "dqe"}, {"importer", true}, {"raison", "r"}}})},
    {"colonnes", json::array()},
    {"devise", "XOF"},
    {"tauxTva", nullptr},
    {"multiplicateur", nullptr},
    {"remarques", json::array()}};

// Builds one row of a block answer on sheet 3 with designation "L<n>". The PDF test expects the
// analyser to report 0 for the sheet instead.
json ligne(int n, const std::string& type, json valeurs = nullptr) {
  return {{"feuille", 3},      {"ligne", n},       {"type", type},
          {"parent", nullptr}, {"code", nullptr},  {"designation", "L" + std::to_string(n)},
          {"unite", "m3"},     {"confiance", 0.9}, {"remarque", nullptr},
          {"valeurs", valeurs}};
}

// One fake provider plus the waits the analysers asked for. The sleep function handed to them only
// records each delay, so back-offs take no time and can be compared exactly.
struct Banc {
  FauxFournisseur faux;
  std::vector<std::int64_t> attentes;

  // Key (the provider's own when empty), model modele-a, the real HTTP fetcher, 3 attempts, a 400
  // ms timeout and a first wait of 1000 ms. The failure cases show the timeout as "0.4 s" and the
  // waits as 1000, 2000 and 4000.
  service::ParametresIA parametres(const std::string& cle = "") {
    return {
        cle.empty() ? faux.cle() : cle, "modele-a", service::recuperateurHttp(), 3, 400, 1000, [this](std::int64_t ms) {
          attentes.push_back(ms);
        }};
  }
  AnalyseurGemini gemini(std::vector<std::string> secours = {}, const std::string& cle = "") {
    return AnalyseurGemini(parametres(cle), faux.url(), std::move(secours));
  }
  // The base ends in a slash, yet requests must reach /v1/chat/completions.
  AnalyseurOpenAICompatible openai() { return AnalyseurOpenAICompatible(parametres(), faux.url() + "/v1/"); }
};

// Instructions CONSIGNES, content CONTENU and the document schema, with the other fields empty;
// tests set contexte and pdf on the copy when needed.
RequeteAnalyseur requeteDocument() { return {"CONSIGNES", "", "CONTENU", "document", {}}; }

TEST(Ia, AdresseDesCompletions) {
  // Surrounding spaces and trailing slashes are dropped, and /chat/completions is appended only
  // when the base does not already end with it.
  const std::pair<const char*, const char*> cas[] = {
      {"https://api.openai.com/v1", "https://api.openai.com/v1/chat/completions"},
      {"https://hote/v1/", "https://hote/v1/chat/completions"},
      {" https://hote/v1// ", "https://hote/v1/chat/completions"},
      {"https://hote/openai/chat/completions", "https://hote/openai/chat/completions"},
  };
  for (const auto& [base, url] : cas) EXPECT_EQ(service::urlCompletions(base), url) << base;
}

TEST(Ia, Base64DuFichierEntier) {
  // Inputs of 1 and 2 bytes mod 3 end with two and one '=' respectively; multiples of 3 have no
  // padding.
  const std::pair<const char*, const char*> cas[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                                     {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [clair, code] : cas) EXPECT_EQ(service::base64(clair), code);
  // Past 32 768 bytes the text is that of slices cut on multiples of three.
  std::string octets(100000, '\0');
  // i*7+3 wraps modulo 256, so the buffer holds a mix of byte values, zero included.
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 7 + 3);
  std::string parTranches;
  // 32766 = 3 × 10922, so each full slice encodes without padding, and the concatenation must
  // equal the whole encoding. Here that is 3 full slices plus a tail of 1702 bytes.
  for (std::size_t d = 0; d < octets.size(); d += 32766) parTranches += service::base64(octets.substr(d, 32766));
  EXPECT_EQ(service::base64(octets), parTranches);
}

TEST(Ia, GeminiEnvoieConsignesSchemaEtCleEtLitLaConsommation) {
  Banc b;
  b.faux.ajouter(FauxFournisseur::gemini(kDocument.dump()));
  auto a = AnalyseurGemini(b.parametres(), b.faux.url(), {});
  RequeteAnalyseur r = requeteDocument();
  r.contexte = "CONTEXTE";
  const ReponseAnalyseur rep = a.analyser(r);
  EXPECT_EQ(json::parse(rep.resultat.enJson()), kDocument);
  EXPECT_EQ(rep.consommation.entree, 100);
  // 25 is the 20 candidate tokens plus the 5 thought tokens of the fake answer.
  EXPECT_EQ(rep.consommation.sortie, 25);
  const auto q = b.faux.requetes();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].chemin, "/v1beta/models/modele-a:generateContent");
  EXPECT_EQ(q[0].corps["systemInstruction"]["parts"][0]["text"], "CONSIGNES");
  EXPECT_EQ(q[0].corps["contents"][0]["role"], "user");
  // The context goes in its own part, ahead of the content.
  EXPECT_EQ(q[0].corps["contents"][0]["parts"], json::parse(R"([{"text":"CONTEXTE"},{"text":"CONTENU"}])"));
  EXPECT_EQ(q[0].corps["generationConfig"]["responseMimeType"], "application/json");
  EXPECT_EQ(q[0].corps["generationConfig"]["maxOutputTokens"], 65536);
  EXPECT_EQ(q[0].corps["generationConfig"]["responseJsonSchema"], json::parse(schemaJson("document").enJson()));
  EXPECT_EQ(a.description(), "gemini/modele-a");
}

struct CasEchec {
  const char* nom;
  std::vector<ReponseFausse> reponses;
  NatureIA nature;
  std::string message;  // the start of the message
  std::size_t requetes;
  std::vector<std::int64_t> attentes;
};

TEST(Ia, GeminiChaqueNatureDEchec) {
  // Lacks remarques, so it is valid JSON that the document schema rejects.
  const std::string horsSchema = R"({"feuilles":[],"colonnes":[],"devise":null,"tauxTva":null,"multiplicateur":null})";
  const json bloque = {{"promptFeedback", {{"blockReason", "OTHER"}}}};
  // Refusals and final failures stop after one request with no wait. Retryable failures use all 3
  // attempts and record three doubling waits from 1000 ms. The timeout cases hold each answer 900
  // ms, past the 400 ms limit.
  const std::vector<CasEchec> cas = {
      {"demande bloquée",
       {{200, bloque.dump()}},
       NatureIA::refus,
       "demande bloqu\xC3\xA9"
       "e : OTHER",
       1,
       {}},
      {"réponse bloquée",
       {FauxFournisseur::gemini("{}", "SAFETY")},
       NatureIA::refus,
       "r\xC3\xA9ponse bloqu\xC3\xA9"
       "e : SAFETY",
       1,
       {}},
      {"pas du JSON",
       {FauxFournisseur::gemini("Voici le tableau")},
       NatureIA::definitive,
       "r\xC3\xA9ponse qui n'est pas du JSON",
       1,
       {}},
      {"hors schéma",
       {FauxFournisseur::gemini(horsSchema)},
       NatureIA::definitive,
       "r\xC3\xA9ponse non conforme au sch\xC3\xA9ma : document : champ remarques absent",
       1,
       {}},
      {"400 avec message",
       {FauxFournisseur::erreur(400, "modele inconnu")},
       NatureIA::definitive,
       "modele inconnu",
       1,
       {}},
      {"404 sans message", {FauxFournisseur::erreur(404)}, NatureIA::definitive, "HTTP 404", 1, {}},
      {"503 trois fois",
       {FauxFournisseur::erreur(503), FauxFournisseur::erreur(503), FauxFournisseur::erreur(503)},
       NatureIA::reessayer,
       "HTTP 503",
       3,
       {1000, 2000, 4000}},
      {"429 avec message",
       {FauxFournisseur::erreur(429, "quota"), FauxFournisseur::erreur(429, "quota"),
        FauxFournisseur::erreur(429, "quota")},
       NatureIA::reessayer,
       "quota",
       3,
       {1000, 2000, 4000}},
      {"délai dépassé",
       {{200, "", 900}, {200, "", 900}, {200, "", 900}},
       NatureIA::reessayer,
       "pas de r\xC3\xA9ponse en 0.4 s",
       3,
       {1000, 2000, 4000}},
      {"connexion coupée",
       {{200, "", 0, true}, {200, "", 0, true}, {200, "", 0, true}},
       NatureIA::reessayer,
       "r\xC3\xA9seau : ",
       3,
       {1000, 2000, 4000}},
  };
  for (const CasEchec& c : cas) {
    // A fresh bench for each case, so queued answers and recorded waits never carry over.
    Banc b;
    for (const ReponseFausse& r : c.reponses) b.faux.ajouter(r);
    auto a = b.gemini();
    try {
      a.analyser(requeteDocument());
      ADD_FAILURE() << c.nom << " : aucune erreur";
    } catch (const ErreurIA& e) {
      EXPECT_EQ(e.nature, c.nature) << c.nom;
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.nom << " : " << e.what();
    }
    EXPECT_EQ(b.faux.requetes().size(), c.requetes) << c.nom;
    EXPECT_EQ(b.attentes, c.attentes) << c.nom;
  }
}

TEST(Ia, GeminiCoupeeEtCleRefusee) {
  Banc b;
  // MAX_TOKENS with cut-off JSON must raise the truncation error, not a parse failure.
  b.faux.ajouter(FauxFournisseur::gemini("{\"feuil", "MAX_TOKENS"));
  auto a = b.gemini();
  EXPECT_THROW(a.analyser(requeteDocument()), service::ErreurIATronquee);
  // A wrong key is the provider's 401: final, never retried.
  auto mauvaise = b.gemini({}, "autre-cle");
  try {
    mauvaise.analyser(requeteDocument());
    ADD_FAILURE();
  } catch (const ErreurIA& e) {
    EXPECT_EQ(e.nature, NatureIA::definitive);
    EXPECT_STREQ(e.what(), "API key not valid");
  }
  // One request for the truncated answer and exactly one for the wrong key.
  EXPECT_EQ(b.faux.requetes().size(), 2u);
}

TEST(Ia, GeminiPasseAuxModelesDeSecoursApresDesEchecsPassagers) {
  Banc b;
  // modele-a uses its 3 attempts on the 503s. modele-b then gets the 500, which is retried on the
  // same model, and the success comes on its second request, giving five paths.
  for (int i = 0; i < 3; ++i) b.faux.ajouter(FauxFournisseur::erreur(503));
  b.faux.ajouter(FauxFournisseur::erreur(500, "surcharge"));
  b.faux.ajouter(FauxFournisseur::gemini(kDocument.dump()));
  auto a = b.gemini({"modele-b", "modele/c"});
  auto p = b.parametres();
  p.tentatives = 1;
  // The same fallbacks with one attempt per model, so each model sees at most one request.
  AnalyseurGemini unSeulEssai(p, b.faux.url(), {"modele-b", "modele/c"});
  EXPECT_NO_THROW(a.analyser(requeteDocument()));
  std::vector<std::string> chemins;
  for (const auto& q : b.faux.requetes()) chemins.push_back(q.chemin);
  const std::vector<std::string> attendus = {
      "/v1beta/models/modele-a:generateContent", "/v1beta/models/modele-a:generateContent",
      "/v1beta/models/modele-a:generateContent", "/v1beta/models/modele-b:generateContent",
      "/v1beta/models/modele-b:generateContent"};
  EXPECT_EQ(chemins, attendus);

  // A final failure ends at once: the fallback models are not tried.
  b.faux.oublier();
  // RECITATION ends the analysis after a single request even though two fallback models remain.
  b.faux.ajouter(FauxFournisseur::gemini("{}", "RECITATION"));
  EXPECT_THROW(unSeulEssai.analyser(requeteDocument()), ErreurIA);
  EXPECT_EQ(b.faux.requetes().size(), 1u);
  // All of them failing passingly: the last failure, after the last model (its name URL-encoded).
  b.faux.oublier();
  // One 503 for each of modele-a, modele-b and modele/c; the error carries the message of the last
  // one.
  for (int i = 0; i < 3; ++i) b.faux.ajouter(FauxFournisseur::erreur(503, "m" + std::to_string(i)));
  try {
    unSeulEssai.analyser(requeteDocument());
    ADD_FAILURE();
  } catch (const ErreurIA& e) {
    EXPECT_EQ(e.nature, NatureIA::reessayer);
    EXPECT_STREQ(e.what(), "m2");
  }
  // The server sees the model name decoded again.
  EXPECT_EQ(b.faux.requetes().back().chemin, "/v1beta/models/modele/c:generateContent");
}

// The three queued answers walk down the response modes: json_schema, then json_object, then none.
// The 400 that triggers each step is not waited on, so attentes stays empty.
TEST(Ia, OpenAIDescendLesModesDeReponseSurUn400) {
  Banc b;
  b.faux.ajouter(FauxFournisseur::erreur(400, "response_format non pris en charge"));
  b.faux.ajouter(FauxFournisseur::erreur(400));
  // The last answer is wrapped in a ```json fence, and it must still parse to kDocument.
  b.faux.ajouter(FauxFournisseur::openai("```json\n" + kDocument.dump() + "\n```"));
  auto a = b.openai();
  const ReponseAnalyseur rep = a.analyser(requeteDocument());
  EXPECT_EQ(json::parse(rep.resultat.enJson()), kDocument);
  // 7 is the cached_tokens figure of the fake chat-completions answer.
  EXPECT_EQ(rep.consommation.cacheLu, 7);
  const auto q = b.faux.requetes();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].chemin, "/v1/chat/completions");
  EXPECT_EQ(q[0].corps["response_format"]["type"], "json_schema");
  EXPECT_EQ(q[0].corps["response_format"]["json_schema"]["name"], "reponse_ovrelia");
  EXPECT_EQ(q[1].corps["response_format"], (json{{"type", "json_object"}}));
  EXPECT_FALSE(q[2].corps.contains("response_format"));
  EXPECT_EQ(q[0].corps["model"], "modele-a");
  EXPECT_EQ(q[0].corps["messages"][0]["role"], "system");
  EXPECT_EQ(
      q[0].corps["messages"][0]["content"],
      "CONSIGNES\n\nR\xC3\xA9ponds exclusivement par un objet JSON valide conforme \xC3\xA0 ce sch\xC3\xA9ma JSON :\n" +
          json::parse(schemaJson("document").enJson()).dump());
  EXPECT_EQ(q[0].corps["messages"][1]["content"], "CONTENU");
  EXPECT_TRUE(b.attentes.empty());

  // A 400 without a response format left is final.
  b.faux.oublier();
  // Three 400s use up the three modes; the third is final, so exactly 3 requests are made.
  for (int i = 0; i < 3; ++i) b.faux.ajouter(FauxFournisseur::erreur(400));
  EXPECT_THROW(a.analyser(requeteDocument()), ErreurIA);
  EXPECT_EQ(b.faux.requetes().size(), 3u);
}

TEST(Ia, OpenAILitLesReponses) {
  const std::string doc = kDocument.dump();
  const json sansChoix = {{"choices", json::array()}};
  const json refus = {{"choices", json::array({{{"message", {{"content", nullptr}, {"refusal", "Je ne peux pas"}}},
                                                {"finish_reason", "stop"}}})}};
  struct Cas {
    const char* nom;
    ReponseFausse reponse;
    std::optional<NatureIA> nature;  // none: read
    std::string message;
  };
  // Cases without a nature must parse. The others must fail with that nature and exactly this
  // message.
  const std::vector<Cas> cas = {
      {"phrase puis objet", FauxFournisseur::openai("Voici l'analyse : " + doc + " Bonne journée."), std::nullopt, ""},
      {"bloc sans mot json", FauxFournisseur::openai("```\n" + doc + "\n```"), std::nullopt, ""},
      {"aucun choix",
       {200, sansChoix.dump()},
       NatureIA::definitive,
       "aucun choix retourn\xC3\xA9 par le mod\xC3\xA8le"},
      {"refus", {200, refus.dump()}, NatureIA::refus, "Je ne peux pas"},
      {"filtre", FauxFournisseur::openai(doc, "content_filter"), NatureIA::refus,
       "r\xC3\xA9ponse filtr\xC3\xA9"
       "e par le fournisseur"},
      {"pas du JSON", FauxFournisseur::openai("Désolé."), NatureIA::definitive, "r\xC3\xA9ponse qui n'est pas du JSON"},
  };
  for (const Cas& c : cas) {
    Banc b;
    b.faux.ajouter(c.reponse);
    auto a = b.openai();
    try {
      a.analyser(requeteDocument());
      // Reaching this line means no exception, which is right only for cases with no nature.
      EXPECT_FALSE(c.nature) << c.nom;
    } catch (const ErreurIA& e) {
      ASSERT_TRUE(c.nature) << c.nom << " : " << e.what();
      EXPECT_EQ(e.nature, *c.nature) << c.nom;
      EXPECT_EQ(e.what(), c.message) << c.nom;
    }
  }
  Banc b;
  // finish_reason "length" is the chat-completions form of truncation.
  b.faux.ajouter(FauxFournisseur::openai(doc, "length"));
  auto a = b.openai();
  EXPECT_THROW(a.analyser(requeteDocument()), service::ErreurIATronquee);
}

TEST(Ia, PdfJointOuExtraitSelonLeFournisseur) {
  // Each row lists x positions with texts. textePdf joins a row's texts with " | " under a page
  // header, as the expected string shows.
  const std::string pdf = pdfDeLignes(
      {{{50, "1.1"}, {120, "Fouilles en rigole"}, {400, "m3"}, {450, "12"}}, {{50, "1.2"}, {120, "Beton"}}});
  const std::string texte = service::textePdf(pdf);
  EXPECT_EQ(texte, "=== PAGE 1 ===\n1.1 | Fouilles en rigole | m3 | 12\n1.2 | Beton");

  Banc b;
  b.faux.ajouter(FauxFournisseur::gemini(kDocument.dump()));
  b.faux.ajouter(FauxFournisseur::openai(kDocument.dump()));
  RequeteAnalyseur r = requeteDocument();
  r.pdf = pdf;
  b.gemini().analyser(r);
  b.openai().analyser(r);
  const auto q = b.faux.requetes();
  ASSERT_EQ(q.size(), 2u);
  // Gemini receives the whole file as base64 inline data in the first part.
  EXPECT_EQ(q[0].corps["contents"][0]["parts"][0]["inlineData"],
            (json{{"mimeType", "application/pdf"}, {"data", service::base64(pdf)}}));
  // Another host than OpenAI's reads no file: it gets the text.
  EXPECT_EQ(q[1].corps["messages"][1]["content"], "CONTENU\n\nContenu extrait du PDF :\n" + texte);

  // A scan has no text for it: refused before any request.
  b.faux.oublier();
  // With no text to extract, the analyser fails as final before sending anything, so the queued
  // answers stay unused.
  const std::string scan = pdfScanne();
  r.pdf = scan;
  try {
    b.openai().analyser(r);
    ADD_FAILURE();
  } catch (const ErreurIA& e) {
    EXPECT_EQ(e.nature, NatureIA::definitive);
    EXPECT_EQ(std::string(e.what()).rfind("Ce PDF est un document scann", 0), 0u);
  }
  EXPECT_TRUE(b.faux.requetes().empty());
}

TEST(Ia, PdfEnPieceJointeSurLHoteDOpenAI) {
  // OpenAI's own host reads the file: the request is caught before the network.
  std::vector<service::RequeteHttp> vues;
  // A fetcher that captures the request and answers directly, so nothing reaches the network.
  service::ParametresIA p{"cle", "gpt-4o", [&](const service::RequeteHttp& r) {
                            vues.push_back(r);
                            return service::ReponseHttp{200, FauxFournisseur::openai(kDocument.dump()).corps};
                          }};
  AnalyseurOpenAICompatible a(p, service::kBaseOpenAI);
  // A scan is used because this host is given the file itself, so having no text does not stop the
  // request.
  const std::string pdf = pdfScanne();
  RequeteAnalyseur r = requeteDocument();
  r.contexte = "CONTEXTE";
  r.pdf = pdf;
  a.analyser(r);
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0].url, "https://api.openai.com/v1/chat/completions");
  const json contenu = json::parse(vues[0].corps)["messages"][1]["content"];
  // The file part comes first, then the context, then the content.
  EXPECT_EQ(
      contenu[0],
      (json{{"type", "file"},
            {"file",
             {{"filename", "document.pdf"}, {"file_data", "data:application/pdf;base64," + service::base64(pdf)}}}}));
  EXPECT_EQ(contenu[1], (json{{"type", "text"}, {"text", "CONTEXTE"}}));
  EXPECT_EQ(contenu[2], (json{{"type", "text"}, {"text", "CONTENU"}}));
}

// The first call analyses the whole document. The second classifies its lines, with the first
// result serialised into the request.
TEST(Ia, AnalysePdfEnDeuxAppelsAvecLesValeursLues) {
  Banc b;
  b.faux.ajouter(FauxFournisseur::gemini(kDocument.dump()));
  const json lignes = {
      {"lignes",
       json::array({ligne(1, "lot"), ligne(2, "poste", {{"quantite", "12.5"}, {"pu", "8000"}, {"montant", "100000"}}),
                    ligne(2, "poste")})}};
  // Row 2 appears twice, and only the first copy, the one with values, is expected to be kept.
  b.faux.ajouter(FauxFournisseur::gemini(lignes.dump()));
  auto a = b.gemini();
  const std::string pdf = pdfDeLignes({{{50, "x"}}});
  const Analyse analyse = analyserPdf(pdf, a);
  const auto q = b.faux.requetes();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].corps["systemInstruction"]["parts"][0]["text"], consignesDocumentDqe(true));
  EXPECT_EQ(q[0].corps["contents"][0]["parts"][1]["text"], "Analyse ce document dans son ensemble.");
  EXPECT_EQ(q[1].corps["systemInstruction"]["parts"][0]["text"], consignesBlocDqe(true));
  EXPECT_EQ(
      q[1].corps["contents"][0]["parts"][1]["text"],
      "Analyse du document : " + documentEnValeur(documentDepuisValeur(Valeur::depuisJson(kDocument.dump()))).enJson());
  EXPECT_EQ(q[1].corps["contents"][0]["parts"][2]["text"], "Classe toutes les lignes du document.");
  // Sheet 0 for every line, the repeated row once, the numbers as read.
  ASSERT_EQ(analyse.lignes.size(), 2u);
  EXPECT_EQ(analyse.lignes[1].feuille, 0);
  EXPECT_EQ(analyse.lignes[1].valeurs->pu, "8000");
  // 200 is the sum of the two calls' 100 prompt tokens.
  EXPECT_EQ(analyse.consommation.entree, 200);
  EXPECT_EQ(analyse.modele, "gemini/modele-a");
}

TEST(Ia, UnBlocCoupeEstDivisePuisAbandonneApresQuatreDivisions) {
  Banc b;
  DocumentLu doc;
  doc.format = FormatFichier::Xlsx;
  doc.feuilles.push_back({"DQE", false, {}, 2});
  for (int n = 1; n <= 32; ++n) doc.feuilles[0].lignes.push_back({n, {Cellule{"P" + std::to_string(n), std::nullopt}}});
  b.faux.ajouter(FauxFournisseur::gemini(kDocument.dump()));
  // More truncated answers than needed are queued; the extra ones are simply never served.
  for (int i = 0; i < 10; ++i) b.faux.ajouter(FauxFournisseur::gemini("{\"lig", "MAX_TOKENS"));
  auto a = b.gemini();
  // Each truncated block is cut in half: 32, 16, 8, 4, then 2 rows. After the fourth division, the
  // truncation of the 2-row block ends the analysis.
  EXPECT_THROW(analyserGrille(doc, a, {250, nullptr}), ReponseTronquee);
  const auto q = b.faux.requetes();
  ASSERT_EQ(q.size(), 6u);  // the first pass, then blocks of 32, 16, 8, 4 and 2 rows
  std::vector<std::size_t> lignesParBloc;
  for (std::size_t i = 1; i < q.size(); ++i) {
    const std::string contenu = q[i].corps["contents"][0]["parts"][1]["text"];
    lignesParBloc.push_back(static_cast<std::size_t>(std::count(contenu.begin(), contenu.end(), '\n')));
  }
  EXPECT_EQ(lignesParBloc, (std::vector<std::size_t>{32, 16, 8, 4, 2}));
}

}  // namespace
}  // namespace ovrelia::essais

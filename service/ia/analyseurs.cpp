/*
 * Sends a document-analysis request to a generative model over HTTP and reads back a JSON record
 * checked against a named schema. AnalyseurGemini posts to a generateContent endpoint, trying the
 * configured model and then each fallback model while failures stay retryable.
 * AnalyseurOpenAICompatible posts to a chat completions URL, stepping down from a strict
 * json_schema format to json_object and then to none when the provider answers 400. Both go
 * through tenter, which retries network errors, 429 and 5xx with doubling waits. Both classify
 * failures by ErreurIA nature and report token usage.
 */
#include "ia/analyseurs.hpp"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/messages.hpp"
#include "ia/base64.hpp"
#include "ia/texte_pdf.hpp"
#include "imports/schemas.hpp"

namespace ovrelia::service {

// Unreachable for the four listed natures; any other enum value falls back to "definitive".
const char* nomNature(NatureIA n) {
  switch (n) {
    case NatureIA::reessayer: return "reessayer";
    case NatureIA::definitive: return "definitive";
    case NatureIA::refus: return "refus";
    case NatureIA::tronquee: return "tronquee";
  }
  return "definitive";
}

namespace {

using nlohmann::json;

// A 400 in a response mode that has a successor: the caller moves on to it.
struct ModeRefuse {};

// Milliseconds rendered as seconds: 30000 gives "30", and 2500 gives "2.5".
std::string secondes(std::int64_t ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000);
  char t[32];
  std::snprintf(t, sizeof t, "%g", static_cast<double>(ms) / 1000);
  return t;
}

// Parsing does not throw; a body that is not JSON, or has no non-empty error.message, yields for
// example "HTTP 404".
std::string messageDe(const std::string& corps, int statut) {
  const json j = json::parse(corps, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_object() && j["error"].contains("message") &&
      j["error"]["message"].is_string() && !j["error"]["message"].get<std::string>().empty())
    return j["error"]["message"].get<std::string>();
  return "HTTP " + std::to_string(statut);
}

// Up to `tentatives` attempts of one request; the successful answer.
ReponseHttp tenter(const ParametresIA& p, const RequeteHttp& r, bool quatreCentsChangeDeMode) {
  std::optional<ErreurIA> derniere;
  auto attendre = [&](int k) {
    // Waits double with each attempt: a premiereAttenteMs of 500 gives 500, 1000 and 2000 ms for k
    // = 0, 1, 2. A supplied p.attendre replaces the real sleep.
    const std::int64_t ms = p.premiereAttenteMs << k;
    if (p.attendre) p.attendre(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  for (int k = 0; k < p.tentatives; ++k) {
    ReponseHttp rep;
    try {
      rep = p.recuperateur(r);
    } catch (const EchecReseau& e) {
      derniere.emplace(NatureIA::reessayer, e.delai ? "pas de r\xC3\xA9ponse en " + secondes(p.delaiMs) + " s"
                                                    : std::string("r\xC3\xA9seau : ") + e.what());
      attendre(k);
      continue;
    }
    if (rep.statut >= 200 && rep.statut < 300) return rep;
    const std::string message = messageDe(rep.corps, rep.statut);
    // 429 and every 5xx are retryable; any other non-2xx status ends the attempts at once.
    if (rep.statut == 429 || rep.statut >= 500) {
      derniere.emplace(NatureIA::reessayer, message);
      attendre(k);
      continue;
    }
    // Only a 400, and only when the caller has a next mode to try.
    if (rep.statut == 400 && quatreCentsChangeDeMode) throw ModeRefuse{};
    throw ErreurIA(NatureIA::definitive, message);
  }
  // With tentatives at zero or below, no attempt is made and a generic retryable error is thrown.
  if (derniere) throw *derniere;
  throw ErreurIA(NatureIA::reessayer, "aucune r\xC3\xA9ponse");
}

// The answer text read as the expected record.
Valeur lireEnregistrement(const std::string& texte, const std::string& forme) {
  Valeur v;
  try {
    v = Valeur::depuisJson(texte);
  } catch (const std::exception&) {
    throw ErreurIA(NatureIA::definitive, "r\xC3\xA9ponse qui n'est pas du JSON");
  }
  try {
    verifierEnregistrement(forme, v);
  } catch (const DonneeInvalide& e) {
    std::string detail = e.what();
    for (const auto& [nom, valeur] : e.detail().parametres)
      if (nom == "detail") detail = valeur;
    throw ErreurIA(NatureIA::definitive, "r\xC3\xA9ponse non conforme au sch\xC3\xA9ma : " + detail);
  }
  return v;
}

// A count that is absent or not an integer reads as 0.
long long entierDe(const json& objet, const char* nom) {
  if (!objet.is_object() || !objet.contains(nom) || !objet[nom].is_number_integer()) return 0;
  return objet[nom].get<long long>();
}

json schemaDe(const std::string& forme) { return json::parse(schemaJson(forme).enJson()); }

// Percent-encodes everything except letters, digits and "-_.~": "a b/c" gives "a%20b%2Fc".
std::string encoderSegment(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      r += static_cast<char>(c);
    } else {
      char t[4];
      std::snprintf(t, sizeof t, "%%%02X", c);
      r += t;
    }
  }
  return r;
}

std::string sansBarresFinales(std::string s) {
  const auto d = s.find_first_not_of(" \t\r\n");
  s = d == std::string::npos ? "" : s.substr(d, s.find_last_not_of(" \t\r\n") - d + 1);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

bool finitPar(const std::string& s, const std::string& fin) {
  return s.size() >= fin.size() && s.compare(s.size() - fin.size(), fin.size(), fin) == 0;
}

}  // namespace

// ---- Gemini ----

AnalyseurGemini::AnalyseurGemini(ParametresIA p, std::string baseUrl, std::vector<std::string> secours)
    : p_(std::move(p)), baseUrl_(sansBarresFinales(std::move(baseUrl))), secours_(std::move(secours)) {}

// The primary model comes first, then the fallbacks in order. A non-retryable error stops the loop
// at once; if every model fails retryably, the last error is rethrown.
ReponseAnalyseur AnalyseurGemini::analyser(const RequeteAnalyseur& requete) {
  std::optional<ErreurIA> derniere;
  std::vector<std::string> modeles{p_.modele};
  modeles.insert(modeles.end(), secours_.begin(), secours_.end());
  for (const std::string& m : modeles) {
    try {
      return avecModele(requete, m);
    } catch (const ErreurIA& e) {
      if (e.nature != NatureIA::reessayer) throw;
      derniere = e;
    }
  }
  throw *derniere;
}

ReponseAnalyseur AnalyseurGemini::avecModele(const RequeteAnalyseur& requete, const std::string& modele) {
  json parts = json::array();
  // Parts go in a fixed order: the PDF as inline base64, then the context, then the content.
  if (!requete.pdf.empty())
    parts.push_back({{"inlineData", {{"mimeType", "application/pdf"}, {"data", base64(requete.pdf)}}}});
  if (!requete.contexte.empty()) parts.push_back({{"text", requete.contexte}});
  parts.push_back({{"text", requete.contenu}});
  // The schema is passed as structured output; the output cap is 65536 tokens.
  const json corps = {{"systemInstruction", {{"parts", json::array({{{"text", requete.consignes}}})}}},
                      {"contents", json::array({{{"role", "user"}, {"parts", parts}}})},
                      {"generationConfig",
                       {{"responseMimeType", "application/json"},
                        {"responseJsonSchema", schemaDe(requete.schema)},
                        {"maxOutputTokens", 65536}}}};
  RequeteHttp r{baseUrl_ + "/v1beta/models/" + encoderSegment(modele) + ":generateContent",
                {{"content-type", "application/json"}, {"x-goog-api-key", p_.cle}},
                corps.dump(),
                p_.delaiMs};
  // false: on this endpoint a 400 is always definitive.
  const ReponseHttp rep = tenter(p_, r, false);
  const json j = json::parse(rep.corps, nullptr, false);
  if (!j.is_object()) throw ErreurIA(NatureIA::definitive, "r\xC3\xA9ponse qui n'est pas du JSON");
  // A blocked prompt is a refusal, not a retryable failure.
  if (j.contains("promptFeedback") && j["promptFeedback"].is_object() && j["promptFeedback"].contains("blockReason") &&
      j["promptFeedback"]["blockReason"].is_string())
    throw ErreurIA(NatureIA::refus,
                   "demande bloqu\xC3\xA9"
                   "e : " +
                       j["promptFeedback"]["blockReason"].get<std::string>());
  if (!j.contains("candidates") || !j["candidates"].is_array() || j["candidates"].empty())
    throw ErreurIA(NatureIA::definitive, "aucun candidat retourn\xC3\xA9 par le mod\xC3\xA8le");
  const json& c = j["candidates"][0];
  const std::string fin =
      c.contains("finishReason") && c["finishReason"].is_string() ? c["finishReason"].get<std::string>() : "";
  // Truncation gets its own exception type, distinct from a definitive failure.
  if (fin == "MAX_TOKENS")
    throw ErreurIATronquee(
        "r\xC3\xA9ponse coup\xC3\xA9"
        "e");
  if (fin == "SAFETY" || fin == "PROHIBITED_CONTENT" || fin == "BLOCKLIST" || fin == "RECITATION")
    throw ErreurIA(NatureIA::refus,
                   "r\xC3\xA9ponse bloqu\xC3\xA9"
                   "e : " +
                       fin);
  std::string texte;
  // Text parts are concatenated in order; parts flagged as thought are skipped.
  if (c.contains("content") && c["content"].is_object() && c["content"].contains("parts") &&
      c["content"]["parts"].is_array())
    for (const json& part : c["content"]["parts"])
      if (part.is_object() && part.contains("text") && part["text"].is_string() &&
          !(part.contains("thought") && part["thought"] == true))
        texte += part["text"].get<std::string>();
  ReponseAnalyseur resultat;
  resultat.resultat = lireEnregistrement(texte, requete.schema);
  const json usage = j.contains("usageMetadata") ? j["usageMetadata"] : json::object();
  resultat.consommation.entree = entierDe(usage, "promptTokenCount");
  // Output includes thinking tokens: 1200 candidate tokens plus 300 thought tokens give 1500.
  resultat.consommation.sortie = entierDe(usage, "candidatesTokenCount") + entierDe(usage, "thoughtsTokenCount");
  resultat.consommation.cacheLu = entierDe(usage, "cachedContentTokenCount");
  return resultat;
}

// ---- OpenAI-compatible ----

std::string urlCompletions(const std::string& baseUrl) {
  std::string s = sansBarresFinales(baseUrl);
  return finitPar(s, "/chat/completions") ? s : s + "/chat/completions";
}

AnalyseurOpenAICompatible::AnalyseurOpenAICompatible(ParametresIA p, const std::string& baseUrl)
    : p_(std::move(p)), url_(service::urlCompletions(baseUrl)) {
  // Compares scheme and host exactly; only this host receives the PDF as a file part.
  hoteOpenAI_ = couperUrl(url_).first == "https://api.openai.com";
}

ReponseAnalyseur AnalyseurOpenAICompatible::analyser(const RequeteAnalyseur& requete) {
  const json schema = schemaDe(requete.schema);
  // The schema is also written into the system prompt, because the json_object mode and the mode
  // without a format do not enforce it.
  const std::string systeme =
      requete.consignes +
      "\n\nR\xC3\xA9ponds exclusivement par un objet JSON valide conforme \xC3\xA0 ce sch\xC3\xA9ma "
      "JSON :\n" +
      schema.dump();
  json utilisateur;
  if (requete.pdf.empty()) {
    utilisateur = requete.contexte.empty() ? requete.contenu : requete.contexte + "\n\n" + requete.contenu;
  } else if (hoteOpenAI_) {
    utilisateur = json::array(
        {{{"type", "file"},
          {"file",
           {{"filename", "document.pdf"}, {"file_data", "data:application/pdf;base64," + base64(requete.pdf)}}}}});
    if (!requete.contexte.empty()) utilisateur.push_back({{"type", "text"}, {"text", requete.contexte}});
    utilisateur.push_back({{"type", "text"}, {"text", requete.contenu}});
  } else {
    // For other hosts, text is extracted locally; a PDF with only whitespace extracted fails
    // definitively.
    const std::string extrait = textePdf(requete.pdf);
    if (extrait.find_first_not_of(" \t\r\n") == std::string::npos)
      throw ErreurIA(NatureIA::definitive,
                     "Ce PDF est un document scann\xC3\xA9 (image sans texte s\xC3\xA9lectionnable). Utilisez Google "
                     "Gemini, Anthropic Claude ou OpenAI GPT-4o, ou importez le fichier Excel (.xlsx).");
    std::string t;
    // Non-empty pieces are joined with blank lines.
    for (const std::string& morceau : {requete.contexte, requete.contenu, "Contenu extrait du PDF :\n" + extrait})
      if (!morceau.empty()) t += (t.empty() ? "" : "\n\n") + morceau;
    utilisateur = t;
  }
  const json messages =
      json::array({{{"role", "system"}, {"content", systeme}}, {{"role", "user"}, {"content", utilisateur}}});
  const json formats[] = {
      {{"type", "json_schema"}, {"json_schema", {{"name", "reponse_ovrelia"}, {"schema", schema}}}},
      {{"type", "json_object"}},
      nullptr,
  };
  ReponseHttp rep;
  // Mode 0 sends json_schema, mode 1 json_object, and mode 2 no response_format. Below mode 2, a
  // 400 throws ModeRefuse and the loop moves on; in mode 2 a 400 is definitive, so the loop never
  // goes past it.
  for (std::size_t mode = 0;; ++mode) {
    json corps = {{"model", p_.modele}, {"messages", messages}};
    if (!formats[mode].is_null()) corps["response_format"] = formats[mode];
    RequeteHttp r{
        url_, {{"content-type", "application/json"}, {"authorization", "Bearer " + p_.cle}}, corps.dump(), p_.delaiMs};
    try {
      rep = tenter(p_, r, mode < 2);
      break;
    } catch (const ModeRefuse&) {
    }
  }
  const json j = json::parse(rep.corps, nullptr, false);
  if (!j.is_object() || !j.contains("choices") || !j["choices"].is_array() || j["choices"].empty() ||
      !j["choices"][0].is_object())
    throw ErreurIA(NatureIA::definitive, "aucun choix retourn\xC3\xA9 par le mod\xC3\xA8le");
  const json& choix = j["choices"][0];
  const json message = choix.contains("message") && choix["message"].is_object() ? choix["message"] : json::object();
  // A non-empty refusal from the model is reported as a refusal.
  if (message.contains("refusal") && message["refusal"].is_string() && !message["refusal"].get<std::string>().empty())
    throw ErreurIA(NatureIA::refus, message["refusal"].get<std::string>());
  const std::string fin = choix.contains("finish_reason") && choix["finish_reason"].is_string()
                              ? choix["finish_reason"].get<std::string>()
                              : "";
  if (fin == "length")
    throw ErreurIATronquee(
        "r\xC3\xA9ponse coup\xC3\xA9"
        "e");
  if (fin == "content_filter")
    throw ErreurIA(NatureIA::refus,
                   "r\xC3\xA9ponse filtr\xC3\xA9"
                   "e par le fournisseur");
  std::string texte =
      message.contains("content") && message["content"].is_string() ? message["content"].get<std::string>() : "";
  {
    const auto d = texte.find_first_not_of(" \t\r\n");
    texte = d == std::string::npos ? "" : texte.substr(d, texte.find_last_not_of(" \t\r\n") - d + 1);
  }
  // Strips a markdown fence: "```json\n{...}\n```" becomes "{...}".
  if (texte.rfind("```", 0) == 0) {
    texte.erase(0, 3);
    if (texte.rfind("json", 0) == 0) texte.erase(0, 4);
    const auto fermeture = texte.rfind("```");
    if (fermeture != std::string::npos) texte.erase(fermeture);
    const auto d = texte.find_first_not_of(" \t\r\n");
    texte = d == std::string::npos ? "" : texte.substr(d, texte.find_last_not_of(" \t\r\n") - d + 1);
  }
  // Surrounding prose is cut to the outermost braces: 'Here: {"a":1} ok' becomes '{"a":1}'.
  if (!texte.empty() && texte[0] != '{') {
    const auto a = texte.find('{'), b = texte.rfind('}');
    if (a != std::string::npos && b != std::string::npos && b > a) texte = texte.substr(a, b - a + 1);
  }
  ReponseAnalyseur resultat;
  resultat.resultat = lireEnregistrement(texte, requete.schema);
  const json usage = j.contains("usage") ? j["usage"] : json::object();
  resultat.consommation.entree = entierDe(usage, "prompt_tokens");
  resultat.consommation.sortie = entierDe(usage, "completion_tokens");
  // The cached count sits in a nested details object; without it, cacheLu keeps its default.
  if (usage.is_object() && usage.contains("prompt_tokens_details"))
    resultat.consommation.cacheLu = entierDe(usage["prompt_tokens_details"], "cached_tokens");
  return resultat;
}

}  // namespace ovrelia::service

/*
 * Runs an HTTP server on loopback that stands in for an AI provider. Each request on the Gemini or
 * chat-completions route goes through traiter, which records it, checks the key and answers from
 * the queue filled by ajouter or by POST /_faux/reponses. When the queue is empty and automatic
 * mode is on, the answer is built from the request itself: schemaDe finds its JSON schema,
 * contenuDe its user text, and depuisSchema a record of that schema. The queue and the recorded
 * requests share one mutex, so test threads and server threads can use them at the same time.
 */
#include "faux_fournisseur.hpp"

#include <chrono>
#include <regex>

namespace ovrelia::essais {
namespace {

// Builds a minimal value for a JSON schema by recursion. Objects get every listed property, enums
// their first value, arrays stay empty, integers 0, numbers 1, booleans false, and any other type
// an empty string. anyOf is tested first and yields null, so it wins over any type beside it. For
// example, {type:object, properties:{n:{type:integer}}} gives {"n":0}.
json exemple(const json& s) {
  if (s.contains("anyOf")) return nullptr;
  if (s.contains("enum")) return s["enum"][0];
  const std::string t = s.value("type", "");
  if (t == "object") {
    json o = json::object();
    for (auto& [nom, sous] : s["properties"].items()) o[nom] = exemple(sous);
    return o;
  }
  if (t == "array") return json::array();
  if (t == "integer") return 0;
  if (t == "number") return 1;
  if (t == "boolean") return false;
  return "";
}

// The user's text of a request, whatever the protocol.
std::string contenuDe(const std::string& protocole, const json& corps) {
  // Text parts are joined with a newline after each one, so non-text parts such as inline PDF data
  // are skipped.
  std::string t;
  if (protocole == "gemini") {
    for (const json& p : corps["contents"][0]["parts"])
      if (p.contains("text")) t += p["text"].get<std::string>() + "\n";
  } else {
    // Message 0 is the system message that schemaDe reads, so the user's text is at index 1; it is
    // either a plain string or a list of parts.
    const json& c = corps["messages"][1]["content"];
    if (c.is_string()) return c.get<std::string>();
    for (const json& p : c)
      if (p.contains("text")) t += p["text"].get<std::string>() + "\n";
  }
  return t;
}

// Gemini carries the schema in generationConfig; the other protocol has it only as text after the
// last "JSON :\n" in the system message. That marker is 7 characters long, so parsing starts just
// past it, and rfind ignores earlier occurrences in the instructions.
json schemaDe(const std::string& protocole, const json& corps) {
  if (protocole == "gemini") return corps["generationConfig"]["responseJsonSchema"];
  const std::string systeme = corps["messages"][0]["content"];
  const auto p = systeme.rfind("JSON :\n");
  return json::parse(systeme.substr(p + 7));
}

}  // namespace

json FauxFournisseur::depuisSchema(const json& schema, const std::string& contenu) {
  const json& props = schema["properties"];
  // A schema with both feuilles and colonnes is the first pass over a bill. The example value is
  // built first so that every other required field is present, then the two arrays are replaced.
  if (props.contains("feuilles") && props.contains("colonnes")) {
    // A bill's first pass: sheet 0 imported with the usual columns.
    json d = exemple(schema);
    d["feuilles"] = json::array({{{"index", 0}, {"role", "dqe"}, {"importer", true}, {"raison", "DQE"}}});
    d["colonnes"] = json::array({{{"feuille", 0},
                                  {"ligneEntete", nullptr},
                                  {"code", "A"},
                                  {"designation", "B"},
                                  {"unite", "C"},
                                  {"quantite", "D"},
                                  {"pu", "E"},
                                  {"montant", "F"},
                                  {"raisonQuantite", "colonne D"}}});
    return d;
  }
  // A block schema is recognised by valeurs in its row items. Every content line of the form "L<n>
  // ..." becomes a poste. For example, "L12 A:1.1 | B:Beton C:m3" gives ligne 12 with designation
  // "Beton"; a line without B: gives "ligne 12".
  if (props.contains("lignes") && props["lignes"]["items"]["properties"].contains("valeurs")) {
    // A block: every row given becomes a poste.
    json lignes = json::array();
    // In ECMAScript regex, ^ matches only at the start of the string, so the \n alternative is
    // what lets lines after the first one match. Group 2 is the row number and group 3 is the rest
    // of the line.
    static const std::regex ligne(R"((^|\n)L(\d+)\b([^\n]*))");
    for (auto it = std::sregex_iterator(contenu.begin(), contenu.end(), ligne); it != std::sregex_iterator(); ++it) {
      std::smatch m = *it;
      std::smatch d;
      const std::string reste = m[3];
      // The lazy capture stops at the next " X:" field or at the end of the line, so "Beton" is
      // taken without " C:m3".
      static const std::regex desig(R"(B:([^|]*?)(\s+[A-Z]+:|$))");
      std::string designation = std::regex_search(reste, d, desig) ? d[1].str() : "ligne " + m[2].str();
      lignes.push_back({{"feuille", 0},
                        {"ligne", std::stoi(m[2])},
                        {"type", "poste"},
                        {"parent", nullptr},
                        {"code", nullptr},
                        {"designation", designation},
                        {"unite", nullptr},
                        {"confiance", 0.95},
                        {"remarque", nullptr},
                        {"valeurs", nullptr}});
    }
    return {{"lignes", lignes}};
  }
  return exemple(schema);
}

FauxFournisseur::FauxFournisseur(std::string cle) : cle_(std::move(cle)) {
  // The model name sits in the path. Any path ending in /chat/completions is accepted, so a client
  // can use any base prefix.
  serveur_.Post(R"(/v1beta/models/(.+):generateContent)",
                [this](const httplib::Request& q, httplib::Response& r) { traiter("gemini", q, r); });
  serveur_.Post(R"(.*/chat/completions)",
                [this](const httplib::Request& q, httplib::Response& r) { traiter("openai", q, r); });
  // Control, for scripts outside this process: queue answers, read what was asked.
  serveur_.Post("/_faux/reponses", [this](const httplib::Request& q, httplib::Response& r) {
    // Each element of the posted array queues one answer, in order. Missing fields take the same
    // defaults as ReponseFausse.
    for (const json& x : json::parse(q.body))
      ajouter({x.value("statut", 200), x.value("corps", ""), x.value("delaiMs", 0), x.value("couper", false)});
    r.set_content("{}", "application/json");
  });
  serveur_.Post("/_faux/automatique", [this](const httplib::Request& q, httplib::Response& r) {
    automatique(json::parse(q.body).value("actif", true));
    r.set_content("{}", "application/json");
  });
  serveur_.Get("/_faux/requetes", [this](const httplib::Request&, httplib::Response& r) {
    json l = json::array();
    for (const RequeteRecue& x : requetes())
      l.push_back({{"protocole", x.protocole}, {"chemin", x.chemin}, {"corps", x.corps}});
    r.set_content(l.dump(), "application/json");
  });
  // Binding first makes the port known before the thread starts. The wait loop below keeps a
  // request made right after construction from being refused.
  port_ = serveur_.bind_to_any_port("127.0.0.1");
  fil_ = std::thread([this] { serveur_.listen_after_bind(); });
  while (!serveur_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FauxFournisseur::~FauxFournisseur() {
  // stop makes listen_after_bind return, which is what lets the join finish.
  serveur_.stop();
  fil_.join();
}

void FauxFournisseur::ajouter(ReponseFausse r) {
  std::lock_guard v(mutex_);
  file_.push_back(std::move(r));
}

std::vector<RequeteRecue> FauxFournisseur::requetes() const {
  std::lock_guard v(mutex_);
  // The list is returned as a copy under the lock, so callers can read it while server threads
  // keep appending.
  return requetes_;
}

void FauxFournisseur::oublier() {
  std::lock_guard v(mutex_);
  requetes_.clear();
  file_.clear();
}

// Usage is fixed at 100 prompt, 20 candidate and 5 thought tokens. The analyser tests read these
// back as 100 in and 25 out.
ReponseFausse FauxFournisseur::gemini(const std::string& texte, const std::string& fin) {
  json c = {{"candidates", json::array({{{"content", {{"role", "model"}, {"parts", json::array({{{"text", texte}}})}}},
                                         {"finishReason", fin}}})},
            {"usageMetadata", {{"promptTokenCount", 100}, {"candidatesTokenCount", 20}, {"thoughtsTokenCount", 5}}}};
  return {200, c.dump()};
}

ReponseFausse FauxFournisseur::openai(const std::string& texte, const std::string& fin) {
  json c = {
      {"choices",
       json::array({{{"index", 0}, {"message", {{"role", "assistant"}, {"content", texte}}}, {"finish_reason", fin}}})},
      {"usage",
       {{"prompt_tokens", 100}, {"completion_tokens", 20}, {"prompt_tokens_details", {{"cached_tokens", 7}}}}}};
  return {200, c.dump()};
}

ReponseFausse FauxFournisseur::erreur(int statut, const std::string& message) {
  // An empty message gives an empty body, so the client has only the status to report, for example
  // "HTTP 404".
  return {statut, message.empty() ? "" : json{{"error", {{"message", message}}}}.dump()};
}

void FauxFournisseur::traiter(const std::string& protocole, const httplib::Request& req, httplib::Response& res) {
  // The body is parsed without exceptions, so a body that is not JSON is still recorded instead of
  // aborting the handler.
  json corps = json::parse(req.body, nullptr, false);
  std::optional<ReponseFausse> r;
  {
    std::lock_guard v(mutex_);
    // The request is recorded before the key is checked, so rejected requests also count in
    // requetes().
    requetes_.push_back({protocole, req.path, req.headers, corps});
    const bool cleBonne = protocole == "gemini" ? req.get_header_value("x-goog-api-key") == cle_
                                                : req.get_header_value("authorization") == "Bearer " + cle_;
    // A wrong key gets 401 and leaves the queue untouched; queued answers are consumed only by
    // requests that carry the right key.
    if (!cleBonne) {
      r = erreur(401, "API key not valid");
    } else if (!file_.empty()) {
      r = file_.front();
      file_.pop_front();
    }
  }
  // The automatic answer is built outside the lock, and only when nothing was queued.
  if (!r && automatique_) {
    const std::string texte = depuisSchema(schemaDe(protocole, corps), contenuDe(protocole, corps)).dump();
    r = protocole == "gemini" ? gemini(texte) : openai(texte);
  }
  if (!r) r = erreur(500, "aucune r\xC3\xA9ponse pr\xC3\xA9vue");
  // The sleep runs on the server thread; delays longer than the client's timeout produce a timeout
  // on the client side.
  if (r->delaiMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r->delaiMs));
  if (r->couper) {
    // A declared body never sent: the client sees the connection drop.
    res.set_content_provider(1000, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
    return;
  }
  res.status = r->statut;
  res.set_content(r->corps, "application/json");
}

}  // namespace ovrelia::essais

// The base catalogue's requests: each organisation's attachments, candidates
// for a resource, proposals, the universal search, with the market reference
// prices. No answer carries another organisation's price or identity: only
// the published aggregates.
#include <regex>
#include <set>

#include "auth/temps.hpp"
#include "catalogue/depot_catalogue.hpp"
#include "catalogue/propositions.hpp"
#include "catalogue/references.hpp"
#include "catalogue/routes_catalogue.hpp"
#include "core/nombres.hpp"
#include "core/texte.hpp"
#include "http/entree.hpp"
#include "http/erreur_api.hpp"
#include "pricing/commun.hpp"
#include "store/base.hpp"
#include "store/depot.hpp"

namespace ovrelia::service {
namespace {

using nlohmann::json;
using namespace catalogue;

// At most this many candidates are returned for one resource.
constexpr std::size_t kCandidats = 10;
// At most this many items are returned by the universal search, counting substring matches and
// similarity matches together.
constexpr std::size_t kResultats = 20;
// The limit, in UTF-8 characters after trimming, on any query parameter that parametre reads.
constexpr std::size_t kTexteMaximum = 200;
// The lowest similarity score at which a resource's best candidate becomes a proposal when the AI
// gave it none. For example, a best score of 0.25 yields no proposal.
constexpr double kSeuilProposition = 0.3;

// The published reference of an item: in the organisation's currency when there is one, else the widest.
json referenceDe(Connexion& c, const std::string& refId, const std::string& devise) {
  auto refs = references(c, refId);
  if (refs.empty()) return nullptr;
  // Starts from the first reference returned. The loop then replaces it with one in the requested
  // currency, the last such if several match. An organisation with no currency (an empty devise)
  // keeps the first.
  const Reference* r = &refs.front();
  for (const Reference& x : refs)
    if (x.devise == devise) r = &x;
  return {{"devise", r->devise},
          {"mediane", r->mediane},
          {"p25", r->p25},
          {"p75", r->p75},
          {"nbOrganisations", r->nbOrganisations},
          {"confiance", r->confiance}};
}

// Gives an empty text when the organisation is not found, so referenceDe falls back to the first
// reference.
std::string deviseDe(Connexion& c, const std::string& organisationId) {
  auto o = depot::organisation(c, organisationId);
  return o ? o->devise : "";
}

// The reference prices are brought up to date when older than the settings allow.
void referencesAJour(Appel& a) { recalculerSiAncien(a.db, maintenantMs(), a.reglages.intervalleReferencesMs); }

// An organisation without a resource document has no resources, so lookups and proposals see an
// empty list.
std::vector<RessourceEntreprise> ressourcesDe(Appel& a) {
  auto contenu = documentRessources(a.db, a.qui().organisationId);
  return contenu ? ressourcesDuDocument(*contenu) : std::vector<RessourceEntreprise>{};
}

// A linear scan over the freshly read document; each call rereads and parses it.
std::optional<RessourceEntreprise> ressourceDe(Appel& a, const std::string& id) {
  for (auto& r : ressourcesDe(a))
    if (r.id == id) return r;
  return std::nullopt;
}

// An absent parameter and one that is blank after trimming both give "". The length is counted
// after trimming, and a longer text is a 400 naming the parameter.
std::string parametre(Appel& a, const char* nom) {
  if (!a.req.has_param(nom)) return "";
  std::string v(trimSpaces(a.req.get_param_value(nom)));
  if (entree::caracteres(v) > kTexteMaximum) throw demandeInvalide(nom);
  return v;
}

// facteur is JSON null when the candidate carries none.
json candidatJson(const Candidat& k) {
  return {{"ressourceRefId", k.article.id},
          {"code", k.article.code},
          {"designation", k.article.designation},
          {"nature", k.article.nature},
          {"unite", k.article.unite},
          {"score", k.score},
          {"facteur", k.facteur ? json(*k.facteur) : json(nullptr)}};
}

void listeRattachements(Appel& a) {
  // Refreshed first, so the prices below are no older than the configured interval.
  referencesAJour(a);
  const std::string devise = deviseDe(a.db, a.qui().organisationId);
  json liste = json::array();
  for (const Rattachement& r : rattachements(a.db, a.qui().organisationId)) {
    auto art = article(a.db, r.ressourceRefId);
    // Attachments whose base item no longer exists are left out of the list rather than failing
    // it.
    if (!art) continue;
    json j = {{"ressourceId", r.ressourceId},
              {"ressourceRefId", r.ressourceRefId},
              {"code", art->code},
              {"designation", art->designation},
              {"unite", art->unite},
              {"facteurUnite", r.facteurUnite}};
    json ref = referenceDe(a.db, r.ressourceRefId, devise);
    // Items without a published reference get no "reference" member at all, whereas the universal
    // search sends null.
    if (!ref.is_null()) j["reference"] = ref;
    liste.push_back(j);
  }
  a.json(200, {{"rattachements", liste}});
}

void listeCandidats(Appel& a) {
  // An empty or unknown resource id is a 404, not a 400.
  const std::string id = parametre(a, "ressourceId");
  auto r = id.empty() ? std::nullopt : ressourceDe(a, id);
  if (!r) throw ErreurApi{404, "ressource_inconnue", std::nullopt};
  std::string q = parametre(a, "q");
  json liste = json::array();
  // The caller's text q replaces the resource's designation as the search text. The resource's
  // unit is passed along in both cases.
  for (const Candidat& k : candidats(articles(a.db), q.empty() ? r->designation : q, r->unite, kCandidats))
    liste.push_back(candidatJson(k));
  a.json(200, {{"candidats", liste}});
}

void listePropositions(Appel& a) {
  const auto& q = a.qui();
  std::set<std::string> rattachees;
  // Resources already attached are excluded from proposals.
  for (const Rattachement& r : rattachements(a.db, q.organisationId)) rattachees.insert(r.ressourceId);
  const std::vector<Article> base = articles(a.db);
  std::vector<RessourceEntreprise> libres;
  std::vector<std::vector<Candidat>> parRessource;
  for (auto& r : ressourcesDe(a)) {
    if (rattachees.count(r.id) || trimSpaces(r.designation).empty()) continue;
    // parRessource[i] always belongs to libres[i]: both are pushed in the same iteration, and the
    // AI call and the fallback loop rely on that pairing. Resources with a blank designation are
    // skipped.
    parRessource.push_back(candidats(base, r.designation, r.unite, 5));
    libres.push_back(std::move(r));
  }
  std::vector<Proposition> propositions;
  bool erreurIa = false;
  // The AI is asked only when ia=1. When it fails, erreurIa is set and every free resource falls
  // back to similarity.
  if (a.req.has_param("ia") && a.req.get_param_value("ia") == "1") {
    auto choix = choisirRattachementsIa(libres, parRessource);
    if (choix) propositions = std::move(*choix);
    else erreurIa = true;
  }
  // Resources the AI left unanswered get their best match by similarity.
  std::set<std::string> traitees;
  for (const auto& p : propositions) traitees.insert(p.ressourceId);
  for (std::size_t i = 0; i < libres.size(); ++i) {
    if (traitees.count(libres[i].id) || parRessource[i].empty()) continue;
    // The first candidate in the list is the one taken as the best match.
    const Candidat& meilleur = parRessource[i].front();
    if (meilleur.score < kSeuilProposition) continue;
    propositions.push_back({libres[i].id, "similarite", meilleur, ""});
  }
  json liste = json::array();
  for (const auto& p : propositions) {
    json j = {{"ressourceId", p.ressourceId}, {"source", p.source}, {"candidat", candidatJson(p.candidat)}};
    // A justification is sent only when one was given; similarity proposals carry an empty one.
    if (!p.justification.empty()) j["justification"] = p.justification;
    liste.push_back(j);
  }
  json corps = {{"propositions", liste}};
  if (erreurIa) corps["erreurIa"] = true;
  a.json(200, corps);
}

void rechercheUniverselle(Appel& a) {
  referencesAJour(a);
  const std::string q = parametre(a, "q");
  const std::string nature = parametre(a, "nature");
  // nature, when given, must be one of the four kinds; anything else is a 400.
  if (!nature.empty() && nature != "materiau" && nature != "main_oeuvre" && nature != "materiel" &&
      nature != "sous_traitance")
    throw demandeInvalide("nature");
  json liste = json::array();
  // A query shorter than two characters answers 200 with an empty list rather than an error.
  if (entree::caracteres(q) >= 2) {
    const std::string devise = deviseDe(a.db, a.qui().organisationId);
    std::vector<Article> base = articles(a.db, nature.empty() ? std::nullopt : std::optional<std::string>(nature));
    // Items whose code or designation holds the text come first, then the closest by similarity.
    const std::string cle = sansAccents(q);
    std::vector<Candidat> trouves;
    for (const Article& art : base)
      if (sansAccents(art.designation + " " + art.code).find(cle) != std::string::npos) trouves.push_back({art, 1, {}});
    for (const Candidat& k : candidats(base, q, "", kResultats)) {
      bool deja = false;
      // Similarity candidates already found as substrings are not added twice. The check is a
      // linear scan over trouves.
      for (const Candidat& t : trouves) deja = deja || t.article.id == k.article.id;
      if (!deja) trouves.push_back(k);
    }
    // Substring hits come first, so they can fill every slot. For example, 35 hits keep the first
    // 20, and no similarity result is shown.
    if (trouves.size() > kResultats) trouves.resize(kResultats);
    for (const Candidat& k : trouves) {
      json j = {{"ressourceRefId", k.article.id},
                {"code", k.article.code},
                {"designation", k.article.designation},
                {"nature", k.article.nature},
                {"unite", k.article.unite},
                {"reference", referenceDe(a.db, k.article.id, devise)}};
      liste.push_back(j);
    }
  }
  a.json(200, {{"resultats", liste}});
}

// One to twelve integer digits and an optional fraction of one to eight digits. There is no sign,
// exponent or comma: "-2" and "1e3" fail, while "0" passes here and is refused by the sign check.
const std::regex kFacteur(R"(^[0-9]{1,12}(\.[0-9]{1,8})?$)");

void rattacherRessource(Appel& a) {
  const auto& q = a.qui();
  // Readers are refused before the body is even read.
  if (q.role == "lecteur") throw ErreurApi{403, "lecture_seule", std::nullopt};
  const std::string id = a.req.matches[1];
  json corps = entree::objet(a.req.body);
  std::string refId = entree::texte(corps, "ressourceRefId", "ressourceRefId");
  std::string facteur = entree::texte(corps, "facteurUnite", "facteurUnite", 24);
  // The regex runs first, so only plain decimal texts reach the parser. A zero or negative value
  // is then refused on the next line.
  auto f = std::regex_match(facteur, kFacteur) ? lireDecimalOuRien(facteur) : std::nullopt;
  if (!f || f->sign() <= 0) throw demandeInvalide("facteurUnite");
  // Body faults are reported before lookups. The path id must have the identifier shape and name
  // one of the organisation's own resources.
  if (!entree::identifiantValide(id) || !ressourceDe(a, id)) throw ErreurApi{404, "ressource_inconnue", std::nullopt};
  if (!article(a.db, refId)) throw ErreurApi{404, "reference_inconnue", "ressourceRefId"};
  Transaction tx(a.db, true);
  // The factor is stored as the parsed decimal's text, not as the client's text.
  rattacher(a.db, q.organisationId, {id, refId, f->toString()}, maintenantMs());
  tx.valider();
  a.vide();
}

void detacherRessource(Appel& a) {
  const auto& q = a.qui();
  // The path id is handed to detacher as it is, inside a write transaction, and the answer is 204.
  if (q.role == "lecteur") throw ErreurApi{403, "lecture_seule", std::nullopt};
  Transaction tx(a.db, true);
  detacher(a.db, q.organisationId, a.req.matches[1]);
  tx.valider();
  a.vide();
}

}  // namespace

void routesCatalogue(Routeur& r, Base& base) {
  {
    // The seed is written and committed in its own write transaction, before any request can be
    // routed.
    auto c = base.emprunter();
    Transaction tx(*c, true);
    semer(*c);
    tx.valider();
  }
  // Every route requires Acces::membre, so qui() always has an organisation here.
  r.get("/rattachements", Acces::membre, listeRattachements);
  r.get("/rattachements/candidats", Acces::membre, listeCandidats);
  r.get("/rattachements/propositions", Acces::membre, listePropositions);
  // The capture [^/]+ is what handlers read as matches[1].
  r.put(R"(/rattachements/([^/]+))", Acces::membre, rattacherRessource);
  r.del(R"(/rattachements/([^/]+))", Acces::membre, detacherRessource);
  r.get("/catalogue/universel", Acces::membre, rechercheUniverselle);
}

}  // namespace ovrelia::service

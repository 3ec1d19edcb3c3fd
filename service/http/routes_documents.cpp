// The organisation's versioned documents: full or incremental pull, and writes
// checked against the version the writer knew.
#include <charconv>
#include <iostream>
#include <memory>
#include <set>

#include "auth/temps.hpp"
#include "http/compression.hpp"
#include "http/corps_document.hpp"
#include "http/erreur_api.hpp"
#include "http/routes.hpp"
#include "store/base.hpp"
#include "store/depot.hpp"
#include "store/file_ecritures.hpp"
#include "workspace/magasins.hpp"

namespace ovrelia::service {
namespace {

// The document types the engine's workspace exchanges, from the engine's own list.
const std::set<std::string> typesConnus(ovrelia::typesDeDocuments().begin(), ovrelia::typesDeDocuments().end());

struct Conflit {
  std::int64_t version;
  std::optional<std::string> contenu;
};

std::string texteJson(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void ajouterDocument(std::string& sortie, const depot::Document& d) {
  sortie += "{\"type\":";
  sortie += texteJson(d.type);
  sortie += ",\"cle\":";
  sortie += texteJson(d.cle);
  sortie += ",\"version\":";
  sortie += std::to_string(d.version);
  sortie += ",\"contenu\":";
  sortie += d.contenu ? *d.contenu : "null";
  sortie += '}';
}

std::int64_t lireCurseur(const httplib::Request& req) {
  if (!req.has_param("depuis")) return 0;
  const std::string t = req.get_param_value("depuis");
  std::int64_t v = 0;
  auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || fin != t.data() + t.size() || v < 0) throw demandeInvalide("depuis");
  return v;
}

// Documents are read and sent a few at a time, so that a pull of a large
// organisation never holds its whole answer in memory.
constexpr std::int64_t kDocumentsParEnvoi = 16;

struct Tirage {
  std::string organisationId;
  std::int64_t apres = 0, jusqua = 0;
  bool debut = true;
  std::vector<depot::Document> lot;  // read by the handler, not sent yet
  std::unique_ptr<GzipContinu> gzip;
};

void lireDocuments(Appel& a) {
  const auto& org = a.qui().organisationId;
  std::int64_t depuis = lireCurseur(a.req);
  // Every write numbered up to here is committed (writes of one organisation
  // commit in order): sending all documents numbered in (depuis, jusqua] misses
  // none, and one changed meanwhile is numbered past it, for the next pull.
  std::int64_t jusqua = depot::sequenceActuelle(a.db, org);
  // A cursor from beyond this organisation's history (another base, a restored
  // copy) would hide every later change: answer everything instead.
  if (depuis > jusqua) depuis = 0;

  // Most pulls fit in one batch: answered whole, without the chunked framing.
  auto premier = depot::documentsEntre(a.db, org, depuis, jusqua, kDocumentsParEnvoi);
  if (static_cast<std::int64_t>(premier.size()) < kDocumentsParEnvoi) {
    std::string sortie = "{\"horodatage\":\"" + std::to_string(jusqua) + "\",\"documents\":[";
    for (std::size_t i = 0; i < premier.size(); ++i) {
      if (i) sortie += ',';
      ajouterDocument(sortie, premier[i]);
    }
    sortie += "]}";
    a.jsonBrut(200, std::move(sortie));
    return;
  }

  auto t = std::make_shared<Tirage>();
  t->organisationId = org;
  t->apres = depuis;
  t->jusqua = jusqua;
  t->lot = std::move(premier);
  a.res.status = 200;
  a.res.set_header("Vary", "Origin, Accept-Encoding");
  if (accepteGzip(a.req)) {
    t->gzip = std::make_unique<GzipContinu>();
    a.res.set_header("Content-Encoding", "gzip");
  }
  Base& base = a.base;
  // With a parameter, the content type is not one the library compresses on its own.
  a.res.set_chunked_content_provider(
      "application/json; charset=utf-8", [t, &base](std::size_t, httplib::DataSink& sink) {
        std::string morceau;
        if (t->debut) {
          morceau = "{\"horodatage\":\"" + std::to_string(t->jusqua) + "\",\"documents\":[";
        }
        std::vector<depot::Document> lot = std::move(t->lot);
        t->lot.clear();
        if (lot.empty()) try {
            auto pret = base.emprunter();
            lot = depot::documentsEntre(*pret, t->organisationId, t->apres, t->jusqua, kDocumentsParEnvoi);
          } catch (const std::exception& e) {
            // The status is gone already: the answer is cut short, which the client sees as a failed pull.
            std::cerr << "ovrelia-service : erreur interne pendant un tirage : " << e.what() << std::endl;
            return false;
          }
        for (const auto& d : lot) {
          if (!t->debut || &d != &lot.front()) morceau += ',';
          ajouterDocument(morceau, d);
          t->apres = d.seq;
        }
        if (!lot.empty()) t->debut = false;
        const bool fin = static_cast<std::int64_t>(lot.size()) < kDocumentsParEnvoi;
        if (fin) morceau += "]}";
        if (t->gzip) morceau = t->gzip->ajouter(morceau, fin);
        if (!morceau.empty() && !sink.write(morceau.data(), morceau.size())) return false;
        if (fin) sink.done();
        return true;
      });
}

void verifierCle(const std::string& cle) {
  if (cle.empty() || cle.size() > 200) throw demandeInvalide("cle");
  for (unsigned char ch : cle)
    if (ch < 0x20 || ch == 0x7f) throw demandeInvalide("cle");
  try {
    (void)nlohmann::json(cle).dump();  // refuses text that is not UTF-8
  } catch (const nlohmann::json::exception&) {
    throw demandeInvalide("cle");
  }
}

void ecrireDocument(Appel& a) {
  const auto& q = a.qui();
  if (q.role == "lecteur") throw ErreurApi{403, "lecture_seule", std::nullopt};
  depot::Document d;
  d.type = a.req.matches[1];
  d.cle = a.req.matches[2];
  if (!typesConnus.count(d.type)) throw demandeInvalide("type");
  verifierCle(d.cle);
  CorpsDocument corps = lireCorpsDocument(a.req.body);

  try {
    a.ecritures.executer(
        [&](Connexion& c) {
          d.seq = depot::avancerSequence(c, q.organisationId);
          auto actuel = depot::document(c, q.organisationId, d.type, d.cle);
          std::int64_t versionActuelle = actuel ? actuel->version : 0;
          // Thrown so that this write's savepoint is rolled back, sequence number included.
          if (corps.version != versionActuelle)
            throw Conflit{versionActuelle, actuel ? std::move(actuel->contenu) : std::nullopt};
          d.version = versionActuelle + 1;
          d.contenu = std::move(corps.contenu);  // none: kept as a deletion mark so that pulls see it
          // The quotas hold for what grows; a write that frees space always passes.
          const bool avant = actuel && actuel->contenu, apres = d.contenu.has_value();
          const std::int64_t tailleAvant = avant ? static_cast<std::int64_t>(actuel->contenu->size()) : 0;
          const std::int64_t tailleApres = apres ? static_cast<std::int64_t>(d.contenu->size()) : 0;
          auto o = depot::occupation(c, q.organisationId);
          const std::int64_t documents = o.documents + (apres ? 1 : 0) - (avant ? 1 : 0);
          const std::int64_t octets = o.octets + tailleApres - tailleAvant;
          if (documents > o.documents && documents > a.reglages.quotaDocuments)
            throw ErreurApi{403, "quota_depasse", "documents"};
          if (octets > o.octets && octets > a.reglages.quotaOctets) throw ErreurApi{403, "quota_depasse", "octets"};
          depot::changerOccupation(c, q.organisationId, documents, octets);
          depot::ecrireDocument(c, q.organisationId, d, maintenantMs(), q.utilisateurId);
        },
        a.req.body.size());
  } catch (const Conflit& k) {
    // The service's copy wins: the writer gets it back (version 0 and null when missing).
    a.jsonBrut(409, "{\"code\":\"conflit\",\"document\":{\"version\":" + std::to_string(k.version) +
                        ",\"contenu\":" + k.contenu.value_or("null") + "}}");
    return;
  }
  // The write's own place in the organisation's sequence, and the place before it: a
  // writer whose cursor is that earlier place has seen everything but this write and
  // may move its cursor past it, so that its next pull does not bring its own write back.
  a.json(200,
         {{"version", d.version}, {"horodatage", std::to_string(d.seq)}, {"precedent", std::to_string(d.seq - 1)}});
}

}  // namespace

void routesDocuments(Routeur& r) {
  r.get("/documents", Acces::membre, lireDocuments);
  r.put(R"(/documents/([^/]+)/(.+))", Acces::membre, ecrireDocument, true);
}

}  // namespace ovrelia::service

// AI availability, the import jobs (an upload starts a job, polls read it)
// and the AI composition of an ouvrage.
#include "http/erreur_api.hpp"
#include "http/routes.hpp"
#include "ia/composition.hpp"
#include "imports/service_imports.hpp"

namespace ovrelia::service {

// Registers the AI and import routes. `imports` may be null, and each handler that uses it checks
// for null first, answering 503 or 404.
void routesImports(Routeur& r, ServiceImports* imports) {
  r.get("/ia", Acces::publique, [imports](Appel& a) {
    a.json(200, {{"disponible", imports != nullptr && imports->disponible()}});
  });

  r.televersement("/imports", Acces::membre, [imports](Appel& a) {
    if (!imports || !imports->disponible()) throw ErreurApi{503, "ia_indisponible", std::nullopt};
    // The genre defaults to dqe. bibliotheque passes validation but is answered 501, so only dqe
    // jobs are ever queued.
    std::string genre = a.req.has_param("genre") ? a.req.get_param_value("genre") : "dqe";
    if (genre != "dqe" && genre != "bibliotheque") throw demandeInvalide("genre");
    if (genre == "bibliotheque") throw ErreurApi{501, "non_disponible", std::nullopt};
    if (!a.req.has_file("fichier")) throw demandeInvalide("fichier");
    httplib::MultipartFormData f = a.req.get_file_value("fichier");
    if (f.content.empty()) throw demandeInvalide("fichier");
    // Keeps at most the first 255 bytes of the client's file name before it is stored with the
    // job.
    const std::string nom = f.filename.size() > 255 ? f.filename.substr(0, 255) : f.filename;
    // The file content is moved into the queued job rather than kept by the request. lancer may
    // throw 429 `occupe`.
    a.json(200, {{"id", imports->lancer(a.qui().organisationId, genre, nom, std::move(f.content))}});
  });

  r.get(R"(/imports/([^/]+))", Acces::membre, [imports](Appel& a) {
    const std::string id = a.req.matches[1];
    // An id longer than 64 characters is answered as unknown without a query to the base.
    if (!imports || id.size() > 64) throw ErreurApi{404, "introuvable", std::nullopt};
    auto texte = imports->lire(a.db, a.qui().organisationId, id);
    if (!texte) throw ErreurApi{404, "introuvable", std::nullopt};
    // lire already returns finished JSON text, so it is sent as is.
    a.jsonBrut(200, std::move(*texte));
  });

  r.post("/ouvrages/composer", Acces::membre, [imports](Appel& a) {
    if (!imports || !imports->disponible()) throw ErreurApi{503, "ia_indisponible", std::nullopt};
    const nlohmann::json demande = nlohmann::json::parse(a.req.body);
    auto analyseur = imports->analyseur();
    try {
      a.json(200, composerOuvrage(demande, *analyseur));
    } catch (const ErreurIA& e) {
      // The provider's failure, by nature; its French message stays in the service.
      throw ErreurApi{502, std::string("ia_") + nomNature(e.nature), std::nullopt};
    } catch (const ErreurIATronquee&) {
      throw ErreurApi{502, "ia_tronquee", std::nullopt};
    }
  });
}

}  // namespace ovrelia::service

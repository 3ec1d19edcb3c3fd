// AI availability, and the families of requests this service does not offer yet:
// they answer a plain error rather than an empty success a client could trust.
#include "http/erreur_api.hpp"
#include "http/routes.hpp"

namespace ovrelia::service {
namespace {

void nonDisponible(Appel&) { throw ErreurApi{501, "non_disponible", std::nullopt}; }

}  // namespace

void routesAutres(Routeur& r) {
  r.get("/ia", Acces::publique, [](Appel& a) { a.json(200, {{"disponible", false}}); });

  r.post("/imports", Acces::membre, nonDisponible, true);  // an upload: not refused as too large
  r.get(R"(/imports/([^/]+))", Acces::membre, nonDisponible);
  r.post("/ouvrages/composer", Acces::membre, nonDisponible);
}

}  // namespace ovrelia::service

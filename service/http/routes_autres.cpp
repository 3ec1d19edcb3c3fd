// The families of requests this service does not offer yet:
// they answer a plain error rather than an empty success a client could trust.
#include "http/erreur_api.hpp"
#include "http/routes.hpp"

namespace ovrelia::service {
namespace {

void nonDisponible(Appel&) { throw ErreurApi{501, "non_disponible", std::nullopt}; }

}  // namespace

void routesAutres(Routeur& r) {
  r.get("/rattachements", Acces::membre, nonDisponible);
  r.get("/rattachements/candidats", Acces::membre, nonDisponible);
  r.get("/rattachements/propositions", Acces::membre, nonDisponible);
  r.put(R"(/rattachements/([^/]+))", Acces::membre, nonDisponible);
  r.del(R"(/rattachements/([^/]+))", Acces::membre, nonDisponible);
  r.get("/catalogue/universel", Acces::membre, nonDisponible);
}

}  // namespace ovrelia::service

// What the workspace operations work on: the workspace and the state the
// engine keeps beside it for the page (computations kept between calls, the
// take-off views, the document sync). One per EspaceApi.
#pragma once

#include "api/cache_prix.hpp"
#include "api/metre_vue.hpp"
#include "core/valeur.hpp"
#include "pricing/hausse.hpp"
#include "synchro/synchro.hpp"
#include "workspace/espace.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ovrelia {

// A service answer's body handed beside the arguments, shared rather than copied.
using CorpsJoint = std::shared_ptr<const std::string>;

struct ContexteEspace {
  explicit ContexteEspace(Ports ports) : espace(std::move(ports)), synchro(espace) {}

  // JSON text of the take-off computation, cached against the identity of the take-off value.
  const std::string& calculDuMetre(const std::string& affaire);

  Espace espace;
  Synchro synchro;
  VuesMetre vuesMetre;
  CachePrix prix;
  SimulationHausse simulation;
  std::map<std::string, std::pair<Valeur, std::string>, std::less<>> calculs;
};

}  // namespace ovrelia

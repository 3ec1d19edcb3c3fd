// The workspace as the page sees it: named operations with JSON arguments
// (the page cannot pass C++ closures), JSON answers in the same envelope as
// api/appel.hpp, and a notification naming the store after each change.
#pragma once

#include "api/metre_vue.hpp"
#include "api/synchro_api.hpp"
#include "core/valeur.hpp"
#include "workspace/espace.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ovrelia {

class EspaceApi {
 public:
  using Notification = std::function<void(const std::string& magasin)>;

  EspaceApi(Ports ports, Notification notification);

  // {"ok":true,"resultat":...} or {"ok":false,"erreur":{"type","message"}}.
  // `corpsJoint`: a service answer's body handed beside the arguments (sync operations).
  std::string appeler(const std::string& operation, const std::string& argumentsJson, const CorpsJoint& corpsJoint = nullptr);
  Valeur executer(const std::string& operation, const Valeur& args, const CorpsJoint& corpsJoint = nullptr);

  Espace& espace() { return *espace_; }

 private:
  // JSON text of the take-off computation, cached against the identity of the take-off value.
  const std::string& calculDuMetre(const std::string& affaire);

  std::unique_ptr<Espace> espace_;
  std::unique_ptr<SynchroApi> synchro_;
  VuesMetre vuesMetre_;
  Notification notification_;
  std::map<std::string, std::pair<Valeur, std::string>, std::less<>> calculs_;
};

}  // namespace ovrelia

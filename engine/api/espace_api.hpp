// The workspace as the page sees it: named operations with JSON arguments
// (the page cannot pass C++ closures), JSON answers in the same envelope as
// api/appel.hpp, and a notification naming the store after each change.
// The operations are those registered with a workspace (api/registre_operations.hpp).
#pragma once

#include "api/contexte.hpp"
#include "core/valeur.hpp"
#include "workspace/espace.hpp"

#include <functional>
#include <memory>
#include <string>

namespace ovrelia {

class EspaceApi {
 public:
  using Notification = std::function<void(const std::string& magasin)>;

  EspaceApi(Ports ports, Notification notification);

  // {"ok":true,"resultat":...} or {"ok":false,"erreur":{"type","code","parametres","message"}}.
  // `corpsJoint`: a service answer's body handed beside the arguments (sync operations).
  std::string appeler(const std::string& operation, const std::string& argumentsJson,
                      const CorpsJoint& corpsJoint = nullptr);
  Valeur executer(const std::string& operation, const Valeur& args, const CorpsJoint& corpsJoint = nullptr);

  Espace& espace() { return contexte_->espace; }
  Synchro& synchro() { return contexte_->synchro; }

 private:
  std::unique_ptr<ContexteEspace> contexte_;
  Notification notification_;
};

}  // namespace ovrelia

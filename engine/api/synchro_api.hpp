// Document sync operations of the workspace API: the pure part of keeping the
// stores in step with the service (fingerprints, the writes to make, merging
// what the service sends). The page keeps the timers and the transport.
#pragma once

#include "core/valeur.hpp"
#include "workspace/espace.hpp"

#include <optional>
#include <string>

namespace ovrelia {

class SynchroApi {
 public:
  explicit SynchroApi(Espace& espace) : espace_(espace) {}
  // The answer to `operation` when it is a sync operation, none otherwise.
  std::optional<Valeur> executer(const std::string& operation, const Valeur& arguments);

 private:
  Espace& espace_;
};

}  // namespace ovrelia

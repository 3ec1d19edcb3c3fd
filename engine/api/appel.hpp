// The engine's coarse JSON interface, shared by the WebAssembly bindings and
// native callers: one named operation, JSON arguments, a JSON answer.
// The stateless operations are those registered without a workspace
// (api/registre_operations.hpp); the answer's envelope is api/reponse.hpp's.
#pragma once

#include <string>

namespace ovrelia {

std::string appeler(const std::string& operation, const std::string& argumentsJson);

}  // namespace ovrelia

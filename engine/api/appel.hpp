// The engine's coarse JSON interface, shared by the WebAssembly bindings and
// native callers: one named operation, JSON arguments, a JSON answer.
//
// Answer: {"ok":true,"resultat":...} or
//         {"ok":false,"erreur":{"type":"CalcError"|"ArgumentInvalide","message":"..."}}
#pragma once

#include <string>

namespace ovrelia {

std::string appeler(const std::string& operation, const std::string& argumentsJson);

}  // namespace ovrelia

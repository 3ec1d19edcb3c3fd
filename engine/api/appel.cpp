/*
 * Runs one stateless operation by name. It looks the name up in the operation registry and answers
 * an unknown name with an ArgumentInvalide failure envelope. Otherwise it parses the JSON
 * arguments, runs the operation and writes its result as JSON through repondre.
 */
#include "api/appel.hpp"

#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "api/reponse.hpp"

namespace ovrelia {

std::string appeler(const std::string& operation, const std::string& argumentsJson) {
  OperationSansEtat f = registreOperations().sansEtat(operation);
  // The name is checked before the arguments are parsed, so an unknown operation is reported as
  // operation.inconnue even when its argument text is malformed.
  if (!f) return echec("ArgumentInvalide", ArgumentInvalide("operation.inconnue", {{"operation", operation}}));
  return repondre([&](std::string& out) { f(lireArguments(argumentsJson)).ecrireJson(out); });
}

}  // namespace ovrelia

// The answer envelope of every JSON operation:
//   {"ok":true,"resultat":...}
//   {"ok":false,"erreur":{"type":"CalcError"|"ErreurMetre"|"ArgumentInvalide",
//                         "code":"...","parametres":{...},"message":"<French>"}}
#pragma once

#include "core/calc_error.hpp"
#include "core/messages.hpp"
#include "core/valeur.hpp"
#include "takeoff/metre.hpp"

#include <exception>
#include <string>
#include <string_view>

namespace ovrelia {

Valeur parametresEnValeur(const Parametres& p);

// Bytes handed to the page as text (a workbook to download).
std::string base64(const std::string& octets);

// The failure answer: the code and parameters the failure carries, or, for a
// failure from outside the engine, the ones read back from its message.
std::string echec(const char* type, const std::exception& e);

// The arguments as an object (none: an empty one); throws ArgumentInvalide otherwise.
Valeur lireArguments(const std::string& argumentsJson);

// Runs `executer(out)`, which appends the result's JSON to `out`, inside the envelope.
template <class F>
std::string repondre(F&& executer) {
  try {
    std::string out = "{\"ok\":true,\"resultat\":";
    executer(out);
    out += "}";
    return out;
  } catch (const CalcError& e) {
    return echec("CalcError", e);
  } catch (const ErreurMetre& e) {
    return echec("ErreurMetre", e);
  } catch (const std::exception& e) {
    return echec("ArgumentInvalide", e);
  }
}

}  // namespace ovrelia

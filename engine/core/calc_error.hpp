// The single error kind of the calculation core: a code with its parameters,
// worded in French by core/messages.hpp's table.
#pragma once

#include "core/messages.hpp"

#include <stdexcept>
#include <string>

namespace ovrelia {

class CalcError : public std::runtime_error, public AvecCode {
 public:
  CalcError(const char* code, Parametres parametres)
      : std::runtime_error(formuler(code, parametres)), AvecCode({code, std::move(parametres)}) {}
  // A message a reader worded already (a formula's, a typed number's): its code is read back from it.
  explicit CalcError(const std::string& message) : std::runtime_error(message), AvecCode(decoder(message)) {}
};

}  // namespace ovrelia

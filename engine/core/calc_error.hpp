// The single error kind of the calculation core; its message is French and
// shown to the user as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace ovrelia {

class CalcError : public std::runtime_error {
 public:
  explicit CalcError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ovrelia

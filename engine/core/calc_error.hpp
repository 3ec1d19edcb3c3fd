// The single error kind of the calculation core. Its message is French, worded
// by core/messages.hpp's table, which reads its code back at the boundary.
#pragma once

#include <stdexcept>
#include <string>

namespace ovrelia {

class CalcError : public std::runtime_error {
 public:
  explicit CalcError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ovrelia

#pragma once
// The failures of an AI provider, by nature: what the job reports is `ia_` and the nature.
#include <stdexcept>
#include <string>

#include "imports/analyse.hpp"

namespace ovrelia::service {

enum class NatureIA { reessayer, definitive, refus, tronquee };

const char* nomNature(NatureIA n);

class ErreurIA : public std::runtime_error {
 public:
  ErreurIA(NatureIA nature, const std::string& message) : std::runtime_error(message), nature(nature) {}
  NatureIA nature;
};

// A cut answer is also what the bill driver halves a block on.
class ErreurIATronquee : public ReponseTronquee {
 public:
  using ReponseTronquee::ReponseTronquee;
};

}  // namespace ovrelia::service

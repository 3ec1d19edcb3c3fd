#pragma once
#include "http/routes.hpp"

namespace ovrelia::service {

// Seeds the base catalogue, then registers its requests.
void routesCatalogue(Routeur& r, Base& base);

}  // namespace ovrelia::service

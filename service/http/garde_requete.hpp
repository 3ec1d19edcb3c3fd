#pragma once
// Checks made on a request's head, before its body is read: what could make
// reading it costly (compressed or chunked bodies, a length past the route's
// limit) and writes a browser could be made to send from another site.
#include <httplib.h>

#include <optional>

#include "http/appel.hpp"
#include "http/erreur_api.hpp"

namespace ovrelia::service {

// The body limit of the route a request goes to.
std::size_t limiteDuCorps(const Reglages& r, const std::string& methode, const std::string& chemin);

std::optional<ErreurApi> refusAvantCorps(const Reglages& r, const httplib::Request& req);

}  // namespace ovrelia::service

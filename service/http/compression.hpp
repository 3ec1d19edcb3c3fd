// JSON answers compressed here, with gzip at a fast level, for clients that
// accept it. The HTTP library would otherwise pick Brotli at its slowest
// setting for any browser (they all accept "br"): seconds of work for the
// first pull of a workspace of a few megabytes.
#pragma once

#include <httplib.h>

#include <string>

namespace ovrelia::service {

// Sets the body and its headers; small bodies go as they are.
void poserCorpsJson(const httplib::Request& req, httplib::Response& res, std::string corps);

}  // namespace ovrelia::service

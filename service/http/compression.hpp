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

bool accepteGzip(const httplib::Request& req);

// gzip of a text given in parts, for answers streamed as they are produced.
class GzipContinu {
 public:
  GzipContinu();
  ~GzipContinu();
  GzipContinu(const GzipContinu&) = delete;
  GzipContinu& operator=(const GzipContinu&) = delete;
  std::string ajouter(const std::string& texte, bool fin);

 private:
  struct Etat;
  Etat* etat_;
};

}  // namespace ovrelia::service

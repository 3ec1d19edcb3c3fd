/*
 * Provides the real HTTP transport: the URL is split into origin and path, a cpp-httplib client is
 * made per request with certificate checking, and the body is POSTed. A failed request becomes
 * EchecReseau, flagged as a time-out when the deadline is the cause.
 */
#include "ia/transport.hpp"

#include <httplib.h>

#include <chrono>

namespace ovrelia::service {

std::pair<std::string, std::string> couperUrl(const std::string& url) {
  const auto schema = url.find("://");
  const auto debut = schema == std::string::npos ? 0 : schema + 3;
  const auto chemin = url.find('/', debut);
  if (chemin == std::string::npos) return {url, "/"};
  return {url.substr(0, chemin), url.substr(chemin)};
}

Recuperateur recuperateurHttp() {
  return [](const RequeteHttp& r) {
    const auto [origine, chemin] = couperUrl(r.url);
    httplib::Client client(origine);
    if (!client.is_valid()) throw EchecReseau("adresse invalide", false);
    // The deadline is split for httplib: 1500 ms gives 1 s and 500000 µs, applied to connect, read
    // and write.
    const time_t secondes = static_cast<time_t>(r.delaiMs / 1000);
    const time_t micro = static_cast<time_t>((r.delaiMs % 1000) * 1000);
    client.set_connection_timeout(secondes, micro);
    client.set_read_timeout(secondes, micro);
    client.set_write_timeout(secondes, micro);
    client.enable_server_certificate_verification(true);
    httplib::Headers entetes;
    std::string type = "application/json";
    for (const auto& [nom, valeur] : r.entetes) {
      // The content type is passed to Post separately, so only the lowercase "content-type" name
      // is taken out; the default is JSON.
      if (nom == "content-type") type = valeur;
      else entetes.emplace(nom, valeur);
    }
    const auto debut = std::chrono::steady_clock::now();
    auto res = client.Post(chemin, entetes, r.corps, type);
    if (!res) {
      const auto e = res.error();
      // A read that gave up at the deadline is a time-out, not a dropped connection.
      const auto ecoule =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut).count();
      // A read error counts as a time-out only when the elapsed time reached the deadline.
      const bool delai = e == httplib::Error::ConnectionTimeout || (e == httplib::Error::Read && ecoule >= r.delaiMs);
      throw EchecReseau(httplib::to_string(e), delai);
    }
    return ReponseHttp{res->status, res->body};
  };
}

}  // namespace ovrelia::service

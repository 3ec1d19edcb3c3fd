/*
 * Compresses JSON answers with gzip at level 1, either whole or as a stream. poserCorpsJson sets
 * the JSON headers, then compresses a body only when it is at least 1024 bytes, under 2^31 bytes,
 * and the client accepts gzip. If compression fails, it sends the body as it is. GzipContinu keeps
 * one zlib stream across calls to ajouter, and the last call must pass fin to close the gzip
 * trailer.
 */
#include "http/compression.hpp"

#include <zlib.h>

#include <optional>
#include <stdexcept>

namespace ovrelia::service {
namespace {

constexpr std::size_t kTailleMinimale = 1024;

std::optional<std::string> gzip(const std::string& texte) {
  z_stream z{};
  // 15 + 16: a gzip wrapper; level 1: several times faster than the default for a slightly larger output.
  if (deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  // deflateBound gives the worst-case output size, so a single Z_FINISH call always has room to
  // finish.
  std::string sortie(deflateBound(&z, static_cast<uLong>(texte.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texte.data()));
  // The uInt cast is exact because callers keep bodies under 2^31 bytes.
  z.avail_in = static_cast<uInt>(texte.size());
  z.next_out = reinterpret_cast<Bytef*>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  const int r = deflate(&z, Z_FINISH);
  const auto taille = z.total_out;
  deflateEnd(&z);
  if (r != Z_STREAM_END) return std::nullopt;
  // Trims the buffer to what zlib actually wrote.
  sortie.resize(taille);
  return sortie;
}

}  // namespace

struct GzipContinu::Etat {
  z_stream z{};
};

GzipContinu::GzipContinu() : etat_(new Etat) {
  if (deflateInit2(&etat_->z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    // The state is freed here because a constructor that throws never runs its destructor.
    delete etat_;
    throw std::runtime_error("zlib");
  }
}

GzipContinu::~GzipContinu() {
  deflateEnd(&etat_->z);
  delete etat_;
}

std::string GzipContinu::ajouter(const std::string& texte, bool fin) {
  auto& z = etat_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texte.data()));
  z.avail_in = static_cast<uInt>(texte.size());
  std::string sortie;
  char tampon[64 * 1024];
  int r;
  // Loops while a call fills the whole buffer, since more output may be waiting. With fin, it also
  // loops until zlib reports the stream's end. Without fin, zlib may buffer everything and return
  // "".
  do {
    z.next_out = reinterpret_cast<Bytef*>(tampon);
    z.avail_out = sizeof tampon;
    r = deflate(&z, fin ? Z_FINISH : Z_NO_FLUSH);
    sortie.append(tampon, sizeof tampon - z.avail_out);
  } while (r != Z_STREAM_ERROR && (z.avail_out == 0 || (fin && r != Z_STREAM_END)));
  return sortie;
}

bool accepteGzip(const httplib::Request& req) {
  // Any occurrence of "gzip" in the header counts.
  return req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

void poserCorpsJson(const httplib::Request& req, httplib::Response& res, std::string corps) {
  // With a parameter, the content type is not one the library compresses on its own.
  res.set_header("Content-Type", "application/json; charset=utf-8");
  // The body varies with these two headers, so caches must key on them.
  res.set_header("Vary", "Origin, Accept-Encoding");
  if (corps.size() >= kTailleMinimale && corps.size() < (1ULL << 31) &&
      req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
    if (auto compresse = gzip(corps)) {
      res.set_header("Content-Encoding", "gzip");
      res.body = std::move(*compresse);
      return;
    }
  }
  res.body = std::move(corps);
}

}  // namespace ovrelia::service

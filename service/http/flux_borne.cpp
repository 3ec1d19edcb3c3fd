/*
 * Serves httplib's reads and writes on a raw socket with non-blocking recv and send, waiting
 * through poll. All reads share one fixed deadline, while each write waits at most delaiEcriture.
 * Small reads are served from a 4096-byte buffer filled only up to the bytes the request
 * announced, and resteAnnonce_ counts down as bytes arrive.
 */
#include "http/flux_borne.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ovrelia::service {
namespace {

bool attendre(int prise, short evenement, int delaiMs) {
  pollfd p{prise, evenement, 0};
  for (;;) {
    // A negative delay becomes 0, an immediate check. An EINTR retries with the full delay again.
    int r = ::poll(&p, 1, delaiMs < 0 ? 0 : delaiMs);
    if (r < 0 && errno == EINTR) continue;
    // True only when the event is ready; a timeout or an error gives false.
    return r > 0;
  }
}

std::string texteAdresse(const sockaddr_storage& a, int* port) {
  char tampon[INET6_ADDRSTRLEN] = {0};
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, tampon, sizeof tampon);
    if (port) *port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, tampon, sizeof tampon);
    if (port) *port = ntohs(v6.sin6_port);
  }
  // Other address families give "" and leave the port untouched.
  return tampon;
}

}  // namespace

std::string adresseDistante(int prise, int* port) {
  sockaddr_storage a{};
  socklen_t l = sizeof a;
  if (::getpeername(prise, reinterpret_cast<sockaddr*>(&a), &l) != 0) return "";
  return texteAdresse(a, port);
}

bool FluxBorne::is_readable() const {
  auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limiteLecture_ - Horloge::now()).count();
  // Each wait gets only the time left before the deadline. Once the deadline has passed, the
  // answer is false without polling.
  return reste > 0 && attendre(prise_, POLLIN, static_cast<int>(reste));
}

bool FluxBorne::is_writable() const { return attendre(prise_, POLLOUT, static_cast<int>(delaiEcriture_.count())); }

ssize_t FluxBorne::read(char* ptr, size_t size) {
  if (debut_ < fin_) {
    std::size_t n = std::min(size, fin_ - debut_);
    std::memcpy(ptr, tampon_ + debut_, n);
    debut_ += n;
    return static_cast<ssize_t>(n);
  }
  if (!is_readable()) return -1;
  // The head is read a byte at a time by the library: fill the buffer instead.
  const bool viaTampon = size < sizeof tampon_ && resteAnnonce_ > size;
  char* cible = viaTampon ? tampon_ : ptr;
  std::size_t voulu = viaTampon ? std::min(sizeof tampon_, resteAnnonce_) : size;
  for (;;) {
    ssize_t n = ::recv(prise_, cible, voulu, MSG_DONTWAIT);
    if (n > 0) {
      // Clamped so the count never goes below zero.
      resteAnnonce_ -= std::min(resteAnnonce_, static_cast<std::size_t>(n));
      if (!viaTampon) return n;
      debut_ = 0;
      fin_ = static_cast<std::size_t>(n);
      // Serves the request from the buffer just filled.
      return read(ptr, size);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A spurious wakeup waits again within the same deadline.
      if (!is_readable()) return -1;
      continue;
    }
    // 0 means the peer closed; -1 is any other error.
    return n;
  }
}

ssize_t FluxBorne::write(const char* ptr, size_t size) {
  for (;;) {
    if (!is_writable()) return -1;
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and a partial count is returned as it
    // is.
    ssize_t n = ::send(prise_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return n;
  }
}

void FluxBorne::get_remote_ip_and_port(std::string& ip, int& port) const { ip = adresseDistante(prise_, &port); }

void FluxBorne::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t l = sizeof a;
  // ip and port are left unchanged when getsockname fails.
  if (::getsockname(prise_, reinterpret_cast<sockaddr*>(&a), &l) == 0) ip = texteAdresse(a, &port);
}

}  // namespace ovrelia::service

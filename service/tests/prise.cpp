/*
 * Opens a plain TCP connection to the service on loopback, then writes raw bytes and reads
 * whatever comes back until the peer closes or goes quiet. The connection can first be bound to
 * another loopback source address, so the service sees a different client. A failed connect leaves
 * the descriptor at -1, which connectee reports and every later call inherits. posterDepuis ties
 * the pieces together: one connection per call, a hand-built HTTP/1.1 POST with Connection: close,
 * and the status cut from the reply's first line.
 */
#include "prise.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ovrelia::essais {

Prise::Prise(int port, const std::string& depuis) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0 && !depuis.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Binding before connect fixes the source address; sin_port stays 0 from the
    // zero-initialisation, so the kernel picks the local port.
    inet_pton(AF_INET, depuis.c_str(), &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Prise::~Prise() {
  if (fd_ >= 0) ::close(fd_);
}

bool Prise::envoyer(const std::string& octets) {
  std::size_t fait = 0;
  while (fait < octets.size()) {
    // MSG_NOSIGNAL makes a write on a connection the service has already closed return an error
    // here instead of raising SIGPIPE in the test process.
    ssize_t n = ::send(fd_, octets.data() + fait, octets.size() - fait, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    fait += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Prise::lire(int attenteMs) {
  std::string tout;
  char tampon[8192];
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    // A quiet period of attenteMs (poll returns 0) or a poll error ends the read with what has
    // arrived so far.
    if (::poll(&p, 1, attenteMs) <= 0) return tout;
    ssize_t n = ::recv(fd_, tampon, sizeof tampon, 0);
    if (n <= 0) return tout;
    tout.append(tampon, static_cast<std::size_t>(n));
  }
}

bool Prise::fermeeParLeService() {
  char c;
  ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  // MSG_PEEK leaves any pending byte unread. 0 means an orderly close, EAGAIN/EWOULDBLOCK means
  // open with nothing pending, and any other error counts as closed.
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

int statutBrut(const std::string& reponse) {
  if (reponse.rfind("HTTP/1.", 0) != 0 || reponse.size() < 12) return 0;
  // "HTTP/1.1 415 Unsupported": characters 9 to 11 are "415".
  return std::stoi(reponse.substr(9, 3));
}

int posterDepuis(int port, const std::string& depuis, const std::string& chemin, const std::string& json) {
  Prise p(port, depuis);
  p.envoyer("POST " + chemin + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\n" +
            "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json);
  return statutBrut(p.lire());
}

}  // namespace ovrelia::essais

// A tiny HTTP listener on the loopback interface for the host's end-to-end
// test: it answers every request with a few bytes and counts the requests, so
// the test can tell whether the page's policy let a request leave at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace ovrelia::bureau::essai {

class EcouteurHttp {
 public:
  // Port 0 picks a free port. ouvert() is false when the port is taken.
  explicit EcouteurHttp(int port) {
    prise_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int oui = 1;
    ::setsockopt(prise_, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(prise_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(prise_, 16) != 0) {
      ::close(prise_);
      prise_ = -1;
      return;
    }
    socklen_t taille = sizeof adresse;
    ::getsockname(prise_, reinterpret_cast<sockaddr*>(&adresse), &taille);
    port_ = ntohs(adresse.sin_port);
    fil_ = std::thread([this] { servir(); });
  }

  ~EcouteurHttp() {
    arret_ = true;
    if (fil_.joinable()) fil_.join();
    if (prise_ >= 0) ::close(prise_);
  }

  bool ouvert() const { return prise_ >= 0; }
  int port() const { return port_; }
  std::string origine() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requetes() const { return requetes_; }

 private:
  void servir() {
    while (!arret_) {
      pollfd attente{prise_, POLLIN, 0};
      if (::poll(&attente, 1, 100) <= 0) continue;
      const int client = ::accept(prise_, nullptr, nullptr);
      if (client < 0) continue;
      ++requetes_;
      char tampon[4096];
      pollfd lecture{client, POLLIN, 0};
      if (::poll(&lecture, 1, 2000) > 0) (void)::recv(client, tampon, sizeof tampon, 0);
      const std::string reponse =
          "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nAccess-Control-Allow-Origin: *\r\n"
          "Content-Length: 12\r\nConnection: close\r\n\r\nwindow.x=1;\n";
      (void)::send(client, reponse.data(), reponse.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  int prise_ = -1;
  int port_ = 0;
  std::atomic<bool> arret_{false};
  std::atomic<int> requetes_{0};
  std::thread fil_;
};

}  // namespace ovrelia::bureau::essai

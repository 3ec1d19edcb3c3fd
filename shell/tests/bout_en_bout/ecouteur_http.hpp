// A tiny HTTP listener on the loopback interface for the host's end-to-end
// test: it counts the requests, so the test can tell whether the page's policy
// let a request leave at all, keeps the last request's head, and answers as a
// service accepting the caller's origin with credentials would.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>

#include "bout_en_bout/port_local.hpp"

namespace ovrelia::bureau::essai {

class EcouteurHttp {
 public:
  // Port 0 picks a free port. ouvert() is false when the port is taken.
  explicit EcouteurHttp(int port) {
    if (port != 0 && portOccupe("127.0.0.1", port)) return;
    prise_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int oui = 1;
    ::setsockopt(prise_, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    // The connections a server left in TIME_WAIT hold its port for a minute
    // against anyone who does not share its options: cpp-httplib (the
    // service) sets SO_REUSEPORT, and its port may be ours right after.
    ::setsockopt(prise_, SOL_SOCKET, SO_REUSEPORT, &oui, sizeof oui);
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
  std::string derniereTete() const {
    std::lock_guard garde(verrou_);
    return tete_;
  }

 private:
  void servir() {
    while (!arret_) {
      pollfd attente{prise_, POLLIN, 0};
      if (::poll(&attente, 1, 100) <= 0) continue;
      const int client = ::accept(prise_, nullptr, nullptr);
      if (client < 0) continue;
      ++requetes_;
      std::string tete;
      char tampon[4096];
      pollfd lecture{client, POLLIN, 0};
      while (tete.find("\r\n\r\n") == std::string::npos && ::poll(&lecture, 1, 2000) > 0) {
        const auto n = ::recv(client, tampon, sizeof tampon, 0);
        if (n <= 0) break;
        tete.append(tampon, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard garde(verrou_);
        tete_ = tete;
      }
      const std::string origine = valeurEntete(tete, "origin");
      const std::string corps = "{\"ok\":true}";
      const std::string reponse =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
          "Access-Control-Allow-Origin: " +
          (origine.empty() ? std::string("*") : origine) +
          "\r\n"
          "Access-Control-Allow-Credentials: true\r\n"
          "Access-Control-Allow-Headers: authorization, content-type\r\n"
          "Access-Control-Allow-Methods: GET, POST, PUT, DELETE\r\n"
          "Content-Length: " +
          std::to_string(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps;
      (void)::send(client, reponse.data(), reponse.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  // The value of a header in a request head, its name matched in any case.
  static std::string valeurEntete(const std::string& tete, const std::string& nom) {
    std::string minuscules = tete;
    for (auto& c : minuscules) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto debut = minuscules.find("\r\n" + nom + ":");
    if (debut == std::string::npos) return {};
    auto valeur = debut + nom.size() + 3;
    while (valeur < tete.size() && tete[valeur] == ' ') ++valeur;
    return tete.substr(valeur, tete.find("\r\n", valeur) - valeur);
  }

  mutable std::mutex verrou_;
  std::string tete_;
  int prise_ = -1;
  int port_ = 0;
  std::atomic<bool> arret_{false};
  std::atomic<int> requetes_{0};
  std::thread fil_;
};

}  // namespace ovrelia::bureau::essai

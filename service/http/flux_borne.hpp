#pragma once
// A connection's socket as the HTTP library reads it, with one deadline for the
// whole request: a client that sends its body a byte at a time cannot hold a
// worker past it.
#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace ovrelia::service {

class FluxBorne : public httplib::Stream {
 public:
  using Horloge = std::chrono::steady_clock;
  // `octetsAnnonces`: the request's head and declared body. Reads are buffered
  // up to that many bytes only, so a next request on the connection stays in
  // the socket for the gatekeeper.
  FluxBorne(int prise, Horloge::time_point limiteLecture, std::chrono::milliseconds delaiEcriture,
            std::size_t octetsAnnonces)
      : prise_(prise), limiteLecture_(limiteLecture), delaiEcriture_(delaiEcriture), resteAnnonce_(octetsAnnonces) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return prise_; }

 private:
  int prise_;
  Horloge::time_point limiteLecture_;
  std::chrono::milliseconds delaiEcriture_;
  std::size_t resteAnnonce_;
  char tampon_[4096];
  std::size_t debut_ = 0, fin_ = 0;
};

// The peer's address as text ("" when unknown) and port.
std::string adresseDistante(int prise, int* port = nullptr);

}  // namespace ovrelia::service

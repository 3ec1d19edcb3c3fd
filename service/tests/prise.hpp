#pragma once
// A raw TCP connection to the service, for requests no HTTP client would send.
#include <string>

namespace ovrelia::essais {

class Prise {
 public:
  explicit Prise(int port);
  ~Prise();
  Prise(const Prise&) = delete;
  Prise& operator=(const Prise&) = delete;

  bool connectee() const { return fd_ >= 0; }
  bool envoyer(const std::string& octets);
  // What arrives until the service closes the connection or `attenteMs` passes with nothing new.
  std::string lire(int attenteMs = 5000);
  // The service has closed its side (checked without waiting).
  bool fermeeParLeService();

 private:
  int fd_ = -1;
};

// The status of a raw HTTP answer ("HTTP/1.1 415 …" gives 415), 0 when there is none.
int statutBrut(const std::string& reponse);

}  // namespace ovrelia::essais

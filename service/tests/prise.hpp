#pragma once
// A raw TCP connection to the service, for requests no HTTP client would send.
#include <string>

namespace ovrelia::essais {

class Prise {
 public:
  // `depuis`: the loopback address to connect from (127.x.y.z), to act as another client.
  explicit Prise(int port, const std::string& depuis = "");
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
// A POST of a JSON body on a new connection from `depuis`; the answer's status.
int posterDepuis(int port, const std::string& depuis, const std::string& chemin, const std::string& json);

}  // namespace ovrelia::essais

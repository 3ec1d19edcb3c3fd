// Whether a local port already has a server, for the tests that must listen
// on the page's fixed service address.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace ovrelia::bureau::essai {

// Whether something accepts connections on this IPv4 address and port.
inline bool portOccupe(const std::string& hote, int port) {
  const int prise = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, hote.c_str(), &adresse.sin_addr);
  const bool repond = ::connect(prise, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
  ::close(prise);
  return repond;
}

}  // namespace ovrelia::bureau::essai

// The content-security policy carried by every HTML answer: the page may load
// only its own files and contact only itself and the service.
#pragma once

#include <string>
#include <string_view>

namespace ovrelia::bureau {

// `origineService` is the origin of the service base URL fixed at build time
// ("http://127.0.0.1:8787"); development builds also reach a service run by
// hand on the loopback interface, port 3000.
std::string politiqueContenu(std::string_view origineService, bool serviceDeveloppementLocal);

}  // namespace ovrelia::bureau

// Who the desktop host says it is: window title, application id, version.
#pragma once

#include <string_view>

namespace ovrelia::bureau {

inline constexpr std::string_view nomProduit = "OVRELIA";
inline constexpr std::string_view identifiantApplication = "net.ovrelia.desktop";
inline constexpr std::string_view version = "0.1.0";
inline constexpr std::string_view editeur = "ovrelia";

// The page's files are served under this scheme and host: ovrelia://app/...
inline constexpr std::string_view schemaPage = "ovrelia";
inline constexpr std::string_view originePage = "ovrelia://app";

}  // namespace ovrelia::bureau

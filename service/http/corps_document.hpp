#pragma once
// The body of a document write, {version, contenu}. The content is kept as the
// exact JSON text received: re-encoding it would turn integers too large for
// 64 bits into floating point and change the client's data.
#include <cstdint>
#include <optional>
#include <string>

namespace ovrelia::service {

struct CorpsDocument {
  std::int64_t version = 0;
  std::optional<std::string> contenu;  // none when the body says null (a deletion)
};

// Throws ErreurApi 400 (`demande_invalide`, with `champ` for a bad member).
CorpsDocument lireCorpsDocument(const std::string& corps);

}  // namespace ovrelia::service

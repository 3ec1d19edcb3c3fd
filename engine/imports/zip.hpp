// Reading the entries of a ZIP container held in memory (XLSX and DOCX are
// ZIP files). Untrusted input: the central directory's sizes are never
// believed, every entry is inflated under a byte cap and a ratio cap, and the
// whole archive under a total cap, so a zip bomb costs a bounded time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct LimitesZip {
  std::size_t entreesMax = 20000;
  std::size_t tailleEntreeMax = 64u << 20;   // uncompressed bytes of one entry
  std::size_t tailleTotaleMax = 192u << 20;  // uncompressed bytes read from the archive
  std::size_t ratioMax = 400;                // uncompressed / compressed, beyond a first MiB
};

class ArchiveZip {
 public:
  // Reads the central directory; throws DonneeInvalide (import.fichierIllisible) when it is absent or broken.
  explicit ArchiveZip(std::string_view octets, LimitesZip limites = {});

  bool contient(std::string_view nom) const;
  // The uncompressed bytes of an entry; none when absent. Throws
  // DonneeInvalide when the entry is broken or exceeds a limit.
  std::optional<std::string> lire(std::string_view nom);
  const std::vector<std::string>& noms() const { return noms_; }

 private:
  struct Entree {
    std::string nom;
    std::uint16_t methode;
    std::uint64_t compresse;
    std::uint64_t decalageEntete;
  };
  const Entree* trouver(std::string_view nom) const;

  std::string_view octets_;
  LimitesZip limites_;
  std::vector<Entree> entrees_;
  std::vector<std::string> noms_;
  std::size_t totalLu_ = 0;
};

}  // namespace ovrelia

/*
 * Reads a ZIP archive held in memory, keeping only a view of the caller's bytes, which must
 * outlive the object. The constructor finds the end-of-central-directory record and lists each
 * entry's name, method, compressed size and local header offset. lire then reads that entry's
 * local header to reach its data. Stored entries are copied and deflated ones inflated with zlib,
 * all drawing on one byte allowance tracked in totalLu_ across calls. Each failure throws
 * DonneeInvalide import.fichierIllisible with a detail.
 */
#include "imports/zip.hpp"

#include "core/messages.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace ovrelia {

namespace {

[[noreturn]] void illisible(const char* detail) {
  throw DonneeInvalide("import.fichierIllisible", {{"detail", detail}});
}

// Reads little-endian, as ZIP stores its integers, and has no bounds check of its own.
std::uint32_t lire16(std::string_view o, std::size_t p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(o[p])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[p + 1])) << 8;
}
std::uint32_t lire32(std::string_view o, std::size_t p) { return lire16(o, p) | lire16(o, p + 2) << 16; }

}  // namespace

ArchiveZip::ArchiveZip(std::string_view octets, LimitesZip limites) : octets_(octets), limites_(limites) {
  // The end-of-central-directory record: 22 bytes plus a comment of at most 65535.
  if (octets.size() < 22) illisible("archive ZIP tronquée");
  const std::size_t plancher = octets.size() > 22 + 65535 ? octets.size() - 22 - 65535 : 0;
  std::size_t fin = std::string_view::npos;
  // The scan runs backwards from the last offset where a 22-byte record fits down to plancher
  // inclusive, so the signature nearest the end of the file wins.
  for (std::size_t p = octets.size() - 22 + 1; p-- > plancher;) {
    if (lire32(octets, p) == 0x06054b50) {
      fin = p;
      break;
    }
  }
  if (fin == std::string_view::npos) illisible("répertoire ZIP introuvable");
  // Offsets 10, 12 and 16 of that record hold the entry count, the directory's size and its start.
  const std::size_t nombre = lire16(octets, fin + 10);
  const std::size_t tailleRepertoire = lire32(octets, fin + 12);
  const std::size_t debut = lire32(octets, fin + 16);
  if (nombre > limites_.entreesMax) illisible("trop d'entrées dans l'archive");
  // The directory must lie wholly before the record that describes it.
  if (debut > fin || tailleRepertoire > fin - debut) illisible("répertoire ZIP hors du fichier");
  std::size_t p = debut;
  entrees_.reserve(nombre);
  for (std::size_t i = 0; i < nombre; ++i) {
    if (p + 46 > fin || lire32(octets, p) != 0x02014b50) illisible("entrée du répertoire ZIP invalide");
    const std::size_t longueurNom = lire16(octets, p + 28);
    const std::size_t extra = lire16(octets, p + 30);
    const std::size_t commentaire = lire16(octets, p + 32);
    if (p + 46 + longueurNom > fin) illisible("entrée du répertoire ZIP invalide");
    Entree e;
    e.methode = static_cast<std::uint16_t>(lire16(octets, p + 10));
    e.compresse = lire32(octets, p + 20);
    e.decalageEntete = lire32(octets, p + 42);
    e.nom.assign(octets.substr(p + 46, longueurNom));
    noms_.push_back(e.nom);
    entrees_.push_back(std::move(e));
    // Each central header is 46 fixed bytes followed by the name, the extra field and the comment,
    // whose lengths are read at offsets 28, 30 and 32.
    p += 46 + longueurNom + extra + commentaire;
  }
}

// This is a linear search; when names repeat, the first in directory order wins.
const ArchiveZip::Entree* ArchiveZip::trouver(std::string_view nom) const {
  for (const Entree& e : entrees_)
    if (e.nom == nom) return &e;
  return nullptr;
}

bool ArchiveZip::contient(std::string_view nom) const { return trouver(nom) != nullptr; }

std::optional<std::string> ArchiveZip::lire(std::string_view nom) {
  const Entree* e = trouver(nom);
  if (!e) return std::nullopt;
  const std::size_t h = e->decalageEntete;
  if (h > octets_.size() || octets_.size() - h < 30 || lire32(octets_, h) != 0x04034b50)
    illisible("entête d'entrée ZIP invalide");
  // The data start after the local header's own name and extra lengths, which may differ from
  // those in the central directory.
  const std::size_t donnees = h + 30 + lire16(octets_, h + 26) + lire16(octets_, h + 28);
  if (donnees > octets_.size() || e->compresse > octets_.size() - donnees) illisible("entrée ZIP hors du fichier");
  const std::string_view entree = octets_.substr(donnees, e->compresse);
  // This is what this read may still produce. With 150 MiB already read and default limits, it is
  // min(64 MiB, 192 − 150 = 42 MiB) = 42 MiB.
  const std::size_t reste =
      std::min(limites_.tailleEntreeMax, limites_.tailleTotaleMax - std::min(totalLu_, limites_.tailleTotaleMax));
  std::string sortie;
  if (e->methode == 0) {
    if (entree.size() > reste) illisible("entrée ZIP trop volumineuse");
    sortie.assign(entree);
  } else if (e->methode == 8) {
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, the form ZIP entries use.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) illisible("décompression impossible");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entree.data()));
    z.avail_in = static_cast<uInt>(entree.size());
    std::size_t produit = 0;
    int etat = Z_OK;
    while (etat != Z_STREAM_END) {
      if (produit >= reste) {
        inflateEnd(&z);
        illisible("entrée ZIP trop volumineuse une fois décompressée");
      }
      // The ratio is checked only past 1 MiB of output. For example, 2 MiB inflated from 4 KiB of
      // input is 512, above the default 400, so it is rejected.
      if (produit > (1u << 20) && produit / std::max<std::size_t>(z.total_in, 1) > limites_.ratioMax) {
        inflateEnd(&z);
        illisible("taux de compression anormal");
      }
      // Each step grows the output by four times the compressed size, clamped between 64 KiB and 4
      // MiB, so a 10 000-byte entry grows by 64 KiB steps. A step never goes past what reste
      // allows.
      const std::size_t morceau = std::min<std::size_t>(std::max<std::size_t>(entree.size() * 4, 1u << 16), 1u << 22);
      sortie.resize(produit + std::min(morceau, reste - produit));
      z.next_out = reinterpret_cast<Bytef*>(sortie.data() + produit);
      z.avail_out = static_cast<uInt>(sortie.size() - produit);
      etat = inflate(&z, Z_NO_FLUSH);
      produit = sortie.size() - z.avail_out;
      if (etat == Z_BUF_ERROR && z.avail_in == 0) break;  // truncated data: keep what came out
      if (etat != Z_OK && etat != Z_STREAM_END && etat != Z_BUF_ERROR) {
        inflateEnd(&z);
        illisible("données compressées invalides");
      }
    }
    inflateEnd(&z);
    sortie.resize(produit);
  } else {
    illisible("méthode de compression ZIP non prise en charge");
  }
  // The total grows after each successful read, so reading the same entry twice counts it twice
  // against tailleTotaleMax.
  totalLu_ += sortie.size();
  return sortie;
}

}  // namespace ovrelia

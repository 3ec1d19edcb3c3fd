// Builds small ZIP files in memory for the readers' tests: each entry
// deflated (or stored), with local headers and a central directory.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ovrelia::essais {

// Appends the low 16 bits in little-endian order; higher bits are dropped.
inline void ecrire16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, then the high half, giving a little-endian 32-bit value as the ZIP
// format requires.
inline void ecrire32(std::string& s, std::uint32_t v) {
  ecrire16(s, v & 0xFFFF);
  ecrire16(s, v >> 16);
}

inline std::string deflater(const std::string& brut) {
  z_stream z{};
  // Negative window bits produce raw deflate with no zlib header or trailer, which is the form ZIP
  // method 8 expects.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  // `deflateBound` gives an upper bound on the output, so a single `Z_FINISH` call fits in the
  // buffer.
  std::string sortie(deflateBound(&z, brut.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(brut.data()));
  z.avail_in = static_cast<uInt>(brut.size());
  z.next_out = reinterpret_cast<Bytef*>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  deflate(&z, Z_FINISH);
  // Trims the buffer to the bytes actually produced.
  sortie.resize(z.total_out);
  deflateEnd(&z);
  return sortie;
}

// Local headers and data are written one after another into `fichier`, while central directory
// entries collect separately in `repertoire`. Both are then joined and closed with the end record.
// Sizes and offsets are 32-bit and counts are 16-bit, which caps an archive at 4 GiB and 65535
// entries.
inline std::string zipEnMemoire(const std::vector<std::pair<std::string, std::string>>& entrees) {
  std::string fichier, repertoire;
  for (const auto& [nom, brut] : entrees) {
    const std::string compresse = deflater(brut);
    // The CRC-32 is computed over the uncompressed bytes, as ZIP readers check it after inflating.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(brut.data()), static_cast<uInt>(brut.size())));
    // The offset of this local header is stored in its central directory entry.
    const auto decalage = static_cast<std::uint32_t>(fichier.size());
    // The local header has its signature, version needed 20, flags 0 and method 8 (deflate), then
    // a zero time and date, the CRC, the compressed and raw sizes, the name length and no extra
    // field.
    ecrire32(fichier, 0x04034b50);
    ecrire16(fichier, 20);
    ecrire16(fichier, 0);
    ecrire16(fichier, 8);
    ecrire32(fichier, 0);
    ecrire32(fichier, crc);
    ecrire32(fichier, static_cast<std::uint32_t>(compresse.size()));
    ecrire32(fichier, static_cast<std::uint32_t>(brut.size()));
    ecrire16(fichier, static_cast<std::uint32_t>(nom.size()));
    ecrire16(fichier, 0);
    fichier += nom;
    fichier += compresse;
    // The central directory entry has its signature, then version made by and version needed both
    // 20, followed by the same method, CRC, sizes and name length as the local header.
    ecrire32(repertoire, 0x02014b50);
    ecrire16(repertoire, 20);
    ecrire16(repertoire, 20);
    ecrire16(repertoire, 0);
    ecrire16(repertoire, 8);
    ecrire32(repertoire, 0);
    ecrire32(repertoire, crc);
    ecrire32(repertoire, static_cast<std::uint32_t>(compresse.size()));
    ecrire32(repertoire, static_cast<std::uint32_t>(brut.size()));
    ecrire16(repertoire, static_cast<std::uint32_t>(nom.size()));
    // Four zero 16-bit fields for extra field length, comment length, starting disk and internal
    // attributes, then zero external attributes and the local header offset.
    for (int i = 0; i < 4; ++i) ecrire16(repertoire, 0);
    ecrire32(repertoire, 0);
    ecrire32(repertoire, decalage);
    repertoire += nom;
  }
  // The directory begins right after the last entry's data; the end record points here.
  const auto debut = static_cast<std::uint32_t>(fichier.size());
  fichier += repertoire;
  // The end-of-central-directory record has its signature, disk numbers 0, the entry count on this
  // disk and in total, the directory size and offset, and an empty comment.
  ecrire32(fichier, 0x06054b50);
  ecrire16(fichier, 0);
  ecrire16(fichier, 0);
  ecrire16(fichier, static_cast<std::uint32_t>(entrees.size()));
  ecrire16(fichier, static_cast<std::uint32_t>(entrees.size()));
  ecrire32(fichier, static_cast<std::uint32_t>(repertoire.size()));
  ecrire32(fichier, debut);
  ecrire16(fichier, 0);
  return fichier;
}

// A one-sheet workbook whose sheet XML is `feuille` (the <worksheet> element's content).
inline std::string classeurEnMemoire(const std::string& feuille, const std::string& styles = "",
                                     const std::string& chaines = "") {
  // The SpreadsheetML main namespace and the relationships namespace, the latter needed for the
  // `r:id` attribute.
  const std::string ns =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // The workbook lists one sheet "DQE" whose `rId1` relationship targets `worksheets/sheet1.xml`,
  // the entry that holds `feuille`.
  std::vector<std::pair<std::string, std::string>> e = {
      {"xl/workbook.xml",
       "<workbook " + ns + "><sheets><sheet name=\"DQE\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet " + ns + ">" + feuille + "</worksheet>"},
  };
  // The styles and shared-strings parts are added only when content is given for them.
  if (!styles.empty()) e.emplace_back("xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>");
  if (!chaines.empty()) e.emplace_back("xl/sharedStrings.xml", "<sst " + ns + ">" + chaines + "</sst>");
  return zipEnMemoire(e);
}

}  // namespace ovrelia::essais

/*
 * Keeps a workspace's text entries in a sorted in-memory map, loaded once from a JSON file, and
 * rewrites the whole file on each change. The constructor fills the map. lire and cles read only
 * the map. ecrire and effacer change the map, then call enregistrer, which writes a temporary file
 * and renames it over the target. ecrire puts the previous entry back when saving fails, so the
 * map keeps matching the file on disk. Two free helpers give a UTC timestamp with milliseconds and
 * a random version 4 UUID.
 */
#include "cli/stockage_fichier.hpp"

#include "core/valeur.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace ovrelia {

StockageFichier::StockageFichier(std::string chemin) : chemin_(std::move(chemin)) {
  // A file that cannot be opened leaves the store empty instead of failing; the first successful
  // save then creates it.
  std::ifstream in(chemin_, std::ios::binary);
  if (!in) return;
  std::ostringstream ss;
  ss << in.rdbuf();
  Valeur contenu;
  try {
    contenu = Valeur::depuisJson(ss.str());
  } catch (const ErreurJson& e) {
    throw std::runtime_error(chemin_ + " n'est pas un fichier d'espace de travail (" + e.what() + ")");
  }
  if (!contenu.estObjet())
    throw std::runtime_error(chemin_ + " n'est pas un fichier d'espace de travail (objet attendu)");
  // A member that is not text throws, which aborts construction, so no half-loaded store survives;
  // because of the assignment, a repeated key keeps whichever value is visited last.
  contenu.pourChaqueMembre([&](const std::string& cle, const Valeur& v) {
    if (!v.estTexte()) throw std::runtime_error(chemin_ + " : la valeur de " + cle + " n'est pas un texte");
    valeurs_[cle] = v.texte();
  });
}

std::optional<std::string> StockageFichier::lire(const std::string& cle) {
  auto it = valeurs_.find(cle);
  if (it == valeurs_.end()) return std::nullopt;
  return it->second;
}

bool StockageFichier::ecrire(const std::string& cle, const std::string& valeur) {
  auto ancienne = valeurs_.find(cle);
  // The old value is kept before overwriting, so a failed save can restore it, or remove the key
  // if it was new.
  std::optional<std::string> avant = ancienne == valeurs_.end() ? std::nullopt : std::optional(ancienne->second);
  valeurs_[cle] = valeur;
  if (enregistrer()) return true;
  if (avant) valeurs_[cle] = *avant;  // the file keeps its previous content, and so do we
  else valeurs_.erase(cle);
  return false;
}

void StockageFichier::effacer(const std::string& cle) {
  // The file is saved only when a key was actually removed; erasing an absent key touches no file.
  if (valeurs_.erase(cle)) enregistrer();
}

// Keys come out in the map's ascending order.
std::vector<std::string> StockageFichier::cles() {
  std::vector<std::string> out;
  for (const auto& [cle, _] : valeurs_) out.push_back(cle);
  return out;
}

bool StockageFichier::enregistrer() {
  std::vector<Membre> membres;
  // Every value is written as a JSON text, in key order, so the file always holds the whole map
  // rather than a change.
  for (const auto& [cle, v] : valeurs_) membres.emplace_back(cle, Valeur(v));
  std::string temporaire = chemin_ + ".tmp";
  {
    std::ofstream out(temporaire, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << Valeur::objet(std::move(membres)).enJson() << "\n";
    if (!out.flush()) return false;
  }
  // Renaming over the target replaces it in one step; when the rename fails, the old file keeps
  // its content and false is returned.
  return std::rename(temporaire.c_str(), chemin_.c_str()) == 0;
}

std::string horodatageUtc() {
  using namespace std::chrono;
  auto maintenant = system_clock::now();
  // Milliseconds within the current second, taken from the same clock reading as the seconds
  // below, so the two agree.
  auto ms = duration_cast<milliseconds>(maintenant.time_since_epoch()).count() % 1000;
  std::time_t t = system_clock::to_time_t(maintenant);
  std::tm utc{};
  // gmtime_r fills a struct owned by the caller, so concurrent calls do not share a result buffer.
  gmtime_r(&t, &utc);
  char buf[64];  // room for any year the formatter could be asked to print
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return buf;
}

std::string uuidAleatoire() {
  // One generator per thread, seeded once from random_device on its first use in that thread.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  std::uniform_int_distribution<unsigned> octet(0, 255);
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(octet(gen));
  b[6] = (b[6] & 0x0F) | 0x40;  // version 4
  b[8] = (b[8] & 0x3F) | 0x80;  // RFC 4122 variant
  // 32 hex digits and four hyphens make 36 characters, plus the terminator.
  char buf[37];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return buf;
}

}  // namespace ovrelia

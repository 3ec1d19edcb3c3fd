// Attempts counted per key (an address, a client): each is counted before it
// is checked, in one statement, so that parallel attempts cannot all pass.
#include <algorithm>

#include "store/depot.hpp"

namespace ovrelia::service::depot {
namespace {

// The wait after the free attempts doubles from one second, up to a minute.
constexpr std::int64_t kAttenteMaxMs = 60'000;

// Builds the SQL form of attenteApres from two SQL expressions pasted in as text, which must be
// column names or placeholders, never values. For k = nombre - gratuites, it gives 1000 * 2^k ms
// for k from 0 to 5, and 60000 from 6 on.
std::string attenteSql(const std::string& nombre, const std::string& gratuites) {
  return "(CASE WHEN " + nombre + " < " + gratuites + " THEN 0 WHEN " + nombre + " - " + gratuites +
         " >= 6 THEN 60000 ELSE 1000 * (CASE " + nombre + " - " + gratuites +
         " WHEN 0 THEN 1 WHEN 1 THEN 2 WHEN 2 THEN 4 WHEN 3 THEN 8 WHEN 4 THEN 16 ELSE 32 END) END)";
}

}  // namespace

std::int64_t attenteApres(std::int64_t nombre, std::int64_t gratuites) {
  // With gratuites 3: nombre 2 gives 0, nombre 3 gives 1000 ms, nombre 5 gives 4000, and nombre 9
  // or more gives the 60000 cap.
  if (nombre < gratuites) return 0;
  return std::min<std::int64_t>(kAttenteMaxMs, std::int64_t{1000} << std::min<std::int64_t>(nombre - gratuites, 6));
}

std::optional<std::int64_t> compterTentative(Connexion& c, const std::string& cle, std::int64_t maintenant,
                                             std::int64_t oubliAvant, std::int64_t gratuites) {
  // The upsert counts and checks at once. A new key is inserted with count 1. An existing key is
  // updated only if its last attempt is older than oubliAvant (the count then restarts at 1), it
  // is still under the free count, or its wait since dernier has passed. A refused attempt leaves
  // the row untouched, so dernier does not move.
  auto r = c.executer(
      "INSERT INTO tentatives_cles (cle, nombre, dernier) VALUES ($1, 1, $2) "
      "ON CONFLICT (cle) DO UPDATE SET "
      "nombre = CASE WHEN tentatives_cles.dernier <= $3 THEN 1 ELSE tentatives_cles.nombre + 1 END, dernier = $2 "
      "WHERE tentatives_cles.dernier <= $3 OR tentatives_cles.nombre < $4 OR tentatives_cles.dernier + " +
          attenteSql("tentatives_cles.nombre", "$4") +
          " <= $2 "
          "RETURNING nombre",
      {cle, maintenant, oubliAvant, gratuites});
  // A returned row means the attempt was counted and passes.
  if (!r.lignes.empty()) return std::nullopt;
  auto l = c.executer("SELECT nombre, dernier FROM tentatives_cles WHERE cle = $1", {cle});
  // A row deleted between the two statements reports the minimum wait of 1000 ms.
  if (l.lignes.empty()) return 1000;
  // With dernier 10000, nombre 5 and gratuites 3 (a 4000 ms wait), maintenant 12500 gives 1500 ms
  // left, never less than 1000.
  return std::max<std::int64_t>(1000,
                                l.lignes[0].entier(1) + attenteApres(l.lignes[0].entier(0), gratuites) - maintenant);
}

void decompterTentative(Connexion& c, const std::string& cle) {
  // The nombre > 0 guard keeps the count from going negative.
  c.executer("UPDATE tentatives_cles SET nombre = nombre - 1 WHERE cle = $1 AND nombre > 0", {cle});
}

void effacerTentatives(Connexion& c, const std::string& cle) {
  c.executer("DELETE FROM tentatives_cles WHERE cle = $1", {cle});
}

void oublierTentatives(Connexion& c, std::int64_t avant) {
  // Applies to every key at once the forgetting that oubliAvant applies to one.
  c.executer("DELETE FROM tentatives_cles WHERE dernier <= $1", {avant});
}

}  // namespace ovrelia::service::depot

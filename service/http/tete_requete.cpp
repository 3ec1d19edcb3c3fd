/*
 * Reads the raw bytes of a request head line by line, without consuming them. It reports whether
 * the head is complete, too long, has too many header lines or a malformed Content-Length, and
 * extracts the method, the query-free path and the declared body length.
 */
#include "http/tete_requete.hpp"

#include <charconv>

namespace ovrelia::service {
namespace {

// Case-insensitive match of a header name; nom must be lowercase, and the colon must follow the
// name directly. Example: "Content-Length: 12" matches "content-length", but "Content-Length : 12"
// does not.
bool commencePar(std::string_view ligne, std::string_view nom) {
  if (ligne.size() <= nom.size() || ligne[nom.size()] != ':') return false;
  for (std::size_t i = 0; i < nom.size(); ++i) {
    char c = ligne[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != nom[i]) return false;
  }
  return true;
}

// nom is the name's length: the name and its colon are skipped, then spaces and tabs are trimmed
// at both ends, plus a trailing CR. Example: valeur("Content-Length:  12 ", 14) gives "12".
std::string_view valeur(std::string_view ligne, std::size_t nom) {
  ligne.remove_prefix(nom + 1);
  while (!ligne.empty() && (ligne.front() == ' ' || ligne.front() == '\t')) ligne.remove_prefix(1);
  while (!ligne.empty() && (ligne.back() == ' ' || ligne.back() == '\t' || ligne.back() == '\r'))
    ligne.remove_suffix(1);
  return ligne;
}

}  // namespace

AnalyseTete analyserTete(std::string_view octets, std::size_t entetesMax, std::size_t tailleMax) {
  AnalyseTete a;
  std::size_t debut = 0, lignes = 0;
  for (;;) {
    auto fin = octets.find('\n', debut);
    if (fin == std::string_view::npos) {
      // No newline yet: the head stays incomplete unless tailleMax bytes are already buffered.
      if (octets.size() >= tailleMax) a.etat = AnalyseTete::Etat::tropLongue;
      return a;
    }
    // Example: with tailleMax 8192, a newline at offset 8191 passes, while one at 8192 makes the
    // head too long.
    if (fin + 1 > tailleMax) {
      a.etat = AnalyseTete::Etat::tropLongue;
      return a;
    }
    std::string_view ligne = octets.substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    debut = fin + 1;
    if (ligne.empty()) {
      if (lignes == 0) continue;  // blank lines before a request line are tolerated
      a.etat = AnalyseTete::Etat::complete;
      // taille counts every byte up to and including the newline of the blank line.
      a.taille = debut;
      return a;
    }
    // The request line, then at most entetesMax header lines.
    if (++lignes > entetesMax + 1) {
      a.etat = AnalyseTete::Etat::tropDEntetes;
      return a;
    }
    if (lignes == 1) {
      auto espace = ligne.find(' ');
      auto fin = ligne.find_first_of(" ?", espace + 1);
      if (espace != std::string_view::npos) {
        a.methode = std::string(ligne.substr(0, espace));
        // Example: "GET /a?b=1 HTTP/1.1" gives methode "GET" and chemin "/a".
        a.chemin = std::string(ligne.substr(espace + 1, fin == std::string_view::npos ? fin : fin - espace - 1));
      }
      continue;
    }
    if (commencePar(ligne, "content-length")) {
      auto v = valeur(ligne, 14);
      std::size_t n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // Rejects an empty value, a sign, trailing characters and a value too large for size_t. A
      // later Content-Length line overrides an earlier one.
      if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
        a.etat = AnalyseTete::Etat::invalide;
        return a;
      }
      a.longueurCorps = n;
    } else if (commencePar(ligne, "expect")) {
      // Any Expect header sets the flag, whatever its value.
      a.attendContinue = true;
    }
  }
}

}  // namespace ovrelia::service

/*
 * Answers a request path from the embedded table. servir percent-decodes the path, makes it start
 * with '/', then tries the exact path, the path plus ".html" and finally /index.html, each through
 * trouver's binary search. The chosen entry is inflated with Brotli into a buffer of its recorded
 * original size and typed from its path. It gets the policy only when that type is HTML.
 */
#include "ressources/serveur.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>

#include "ressources/types_contenu.hpp"

namespace ovrelia::bureau {

namespace {

int valeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decoderChemin(std::string_view chemin) {
  std::string resultat;
  resultat.reserve(chemin.size());
  for (std::size_t i = 0; i < chemin.size(); ++i) {
    // An escape needs two more characters, so "/a%20b" becomes "/a b". With "%2" at the end, i + 2
    // equals the size and the '%' is copied as it stands.
    if (chemin[i] == '%' && i + 2 < chemin.size()) {
      const int haut = valeurHexa(chemin[i + 1]);
      const int bas = valeurHexa(chemin[i + 2]);
      if (haut >= 0 && bas >= 0) {
        resultat += static_cast<char>(haut * 16 + bas);
        i += 2;
        continue;
      }
    }
    resultat += chemin[i];
  }
  return resultat;
}

ServeurRessources::ServeurRessources(const TableRessources& table, std::string politique)
    : table_(table), politique_(std::move(politique)) {}

const EntreeRessource* ServeurRessources::trouver(std::string_view chemin) const {
  const auto entrees = table_.entrees;
  // lower_bound relies on entrees being sorted by path and finds the first entry not less than
  // chemin. The equality check then rejects a mere neighbour.
  const auto it = std::lower_bound(entrees.begin(), entrees.end(), chemin,
                                   [](const EntreeRessource& e, std::string_view c) { return e.chemin < c; });
  if (it == entrees.end() || it->chemin != chemin) return nullptr;
  return &*it;
}

std::string ServeurRessources::decompresser(const EntreeRessource& entree) const {
  // BrotliDecoderDecompress sets taille to the bytes written. A decoder error, output that does
  // not fit, or a shorter result all throw.
  std::string octets(entree.tailleOriginale, '\0');
  std::size_t taille = octets.size();
  const auto etat = BrotliDecoderDecompress(entree.tailleCompressee, table_.donnees + entree.debut, &taille,
                                            reinterpret_cast<std::uint8_t*>(octets.data()));
  if (etat != BROTLI_DECODER_RESULT_SUCCESS || taille != entree.tailleOriginale) {
    throw std::runtime_error("fichier embarqué illisible : " + std::string(entree.chemin));
  }
  return octets;
}

ReponseRessource ServeurRessources::servir(std::string_view demande) const {
  std::string chemin = decoderChemin(demande);
  // A request for "about" becomes "/about", then "/about.html" is tried before the fallback to
  // /index.html.
  if (!chemin.starts_with('/')) chemin.insert(chemin.begin(), '/');

  const EntreeRessource* entree = trouver(chemin);
  if (entree == nullptr) entree = trouver(chemin + ".html");
  if (entree == nullptr) entree = trouver("/index.html");
  if (entree == nullptr) throw std::runtime_error("la page embarquée n'a pas de /index.html");

  ReponseRessource reponse;
  reponse.chemin = std::string(entree->chemin);
  reponse.octets = decompresser(*entree);
  reponse.typeContenu = typeContenu(entree->chemin);
  if (estHtml(reponse.typeContenu)) reponse.politique = politique_;
  return reponse;
}

}  // namespace ovrelia::bureau

#include "auth/mots_de_passe.hpp"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

namespace ovrelia::service {
namespace {

// Each hash takes 64 MiB for a moment: a few at a time keeps a burst of
// sign-ins from exhausting memory.
std::counting_semaphore<4> hachagesEnCours(4);

struct Jeton {
  Jeton() { hachagesEnCours.acquire(); }
  ~Jeton() { hachagesEnCours.release(); }
};

}  // namespace

void initialiserSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium ne s'initialise pas");
}

std::string hacherMotDePasse(const std::string& motDePasse) {
  Jeton j;
  char sortie[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_argon2id_str(sortie, motDePasse.data(), motDePasse.size(),
                                 crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                 crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("mémoire insuffisante pour le hachage");
  return sortie;
}

bool verifierMotDePasse(const std::string& hache, const std::string& motDePasse) {
  Jeton j;
  return crypto_pwhash_argon2id_str_verify(hache.c_str(), motDePasse.data(), motDePasse.size()) == 0;
}

}  // namespace ovrelia::service

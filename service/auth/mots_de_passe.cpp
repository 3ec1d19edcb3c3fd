#include "auth/mots_de_passe.hpp"

#include <sodium.h>

#include <atomic>
#include <semaphore>
#include <stdexcept>

namespace ovrelia::service {
namespace {

// Each hash takes 64 MiB for a moment: a few at a time keeps a burst of
// sign-ins from exhausting memory.
std::counting_semaphore<4> hachagesEnCours(4);
// Past this many waiting or running, a burst is refused rather than queued
// behind workers that would all be held by it.
constexpr int kFileMax = 16;
std::atomic<int> enFile{0};

struct Jeton {
  Jeton() {
    if (enFile.fetch_add(1) >= kFileMax) {
      enFile.fetch_sub(1);
      throw HachageSature();
    }
    hachagesEnCours.acquire();
  }
  ~Jeton() {
    hachagesEnCours.release();
    enFile.fetch_sub(1);
  }
};

std::string hacheFactice;

}  // namespace

void initialiserSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium ne s'initialise pas");
  hacheFactice = hacherMotDePasse("ovrelia-aucun-compte");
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

namespace ovrelia::service {

void verifierFactice(const std::string& motDePasse) { (void)verifierMotDePasse(hacheFactice, motDePasse); }

}  // namespace ovrelia::service

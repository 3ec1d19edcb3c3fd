/*
 * Implements the credential store over libsecret's blocking password calls. Every entry is keyed
 * by the schema's two string attributes: service, fixed per instance, and account, the caller's
 * compte. lire, ecrire and effacer each copy the string_view into a std::string to get a
 * NUL-terminated pointer, then make one call. Any GError becomes an ErreurMagasin through lever.
 */
#include "linux/magasin_libsecret.hpp"

#include <libsecret/secret.h>

namespace ovrelia::bureau {

namespace {

// Built once on first call, so the returned address stays valid for the process. The entry with a
// null name ends the attribute list.
const SecretSchema* schema() {
  static const SecretSchema s = {
      "net.ovrelia.desktop.Identifiant",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return &s;
}

// Raises the store's own message, then releases it.
[[noreturn]] void lever(GError* erreur) {
  // A null message falls back to a fixed text, so the thrown error always carries words.
  std::string texte = erreur->message != nullptr ? erreur->message : "erreur du magasin de secrets";
  g_error_free(erreur);
  throw ErreurMagasin(texte);
}

}  // namespace

MagasinLibsecret::MagasinLibsecret(std::string service) : service_(std::move(service)) {}

std::optional<std::string> MagasinLibsecret::lire(std::string_view compte) {
  // A string_view need not be NUL-terminated, so the account is copied before its c_str is handed
  // to libsecret.
  const std::string nomCompte(compte);
  GError* erreur = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &erreur, "service", service_.c_str(), "account",
                                              nomCompte.c_str(), nullptr);
  if (erreur != nullptr) lever(erreur);
  // No error and no secret means the account has no entry, which callers see as nullopt rather
  // than a failure.
  if (secret == nullptr) return std::nullopt;
  std::string texte(secret);
  secret_password_free(secret);  // wipes the copy held by libsecret
  return texte;
}

void MagasinLibsecret::ecrire(std::string_view compte, std::string_view secret) {
  const std::string nomCompte(compte);
  const std::string texte(secret);
  // The label shown in keyring tools is the product name followed by the account in parentheses.
  const std::string libelle = std::string(nomProduit) + " (" + nomCompte + ")";
  GError* erreur = nullptr;
  // Storing with the same attributes replaces the existing entry.
  const gboolean fait =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, libelle.c_str(), texte.c_str(), nullptr, &erreur,
                                 "service", service_.c_str(), "account", nomCompte.c_str(), nullptr);
  if (erreur != nullptr) lever(erreur);
  // A FALSE result without a GError still counts as a failure.
  if (!fait) throw ErreurMagasin("le magasin de secrets a refusé l'écriture");
}

void MagasinLibsecret::effacer(std::string_view compte) {
  const std::string nomCompte(compte);
  GError* erreur = nullptr;
  // FALSE without an error only means there was nothing to remove.
  secret_password_clear_sync(schema(), nullptr, &erreur, "service", service_.c_str(), "account", nomCompte.c_str(),
                             nullptr);
  if (erreur != nullptr) lever(erreur);
}

}  // namespace ovrelia::bureau

#pragma once
#include <functional>
#include <string>

#include "http/appel.hpp"

namespace ovrelia::service {

class Base;
class ServiceImports;

// Registers handlers on the server; each runs inside one error-handling frame.
class Routeur {
 public:
  using Traitement = std::function<void(Appel&)>;
  Routeur(httplib::Server& serveur, Base& base, FileEcritures& ecritures, const Reglages& reglages)
      : serveur_(serveur), base_(base), ecritures_(ecritures), reglages_(reglages) {}

  void get(const std::string& motif, Acces acces, Traitement t);
  void post(const std::string& motif, Acces acces, Traitement t, bool gros = false);
  // `gros`: the route takes bodies up to the documents limit, not the ordinary one.
  void put(const std::string& motif, Acces acces, Traitement t, bool gros = false);
  void del(const std::string& motif, Acces acces, Traitement t);
  // A file upload (multipart), up to the imports limit.
  void televersement(const std::string& motif, Acces acces, Traitement t);

  const Reglages& reglages() const { return reglages_; }

 private:
  httplib::Server::Handler envelopper(Acces acces, std::size_t limite, Traitement t);

  httplib::Server& serveur_;
  Base& base_;
  FileEcritures& ecritures_;
  const Reglages& reglages_;
};

void routesComptes(Routeur& r);
// Slows a client creating many accounts (429 `trop_de_tentatives`).
void freinerNouveauCompte(Appel& a);
void routesMembres(Routeur& r);
void routesDocuments(Routeur& r);
// `imports` may be null: no AI, no jobs.
void routesImports(Routeur& r, ServiceImports* imports);

// Sets the whole service up on `serveur`: routes, CORS, body limits, errors.
void configurerServeur(httplib::Server& serveur, Base& base, FileEcritures& ecritures, const Reglages& reglages,
                       ServiceImports* imports = nullptr);

}  // namespace ovrelia::service

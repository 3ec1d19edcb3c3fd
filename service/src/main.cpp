// ovrelia-service: accounts, organisations and the organisation's documents over HTTP(S).
#include <httplib.h>

#include <sys/socket.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include "auth/mots_de_passe.hpp"
#include "http/portier.hpp"
#include "http/routes.hpp"
#include "imports/service_imports.hpp"
#include "src/options.hpp"
#include "store/base.hpp"
#include "store/file_ecritures.hpp"

using namespace ovrelia::service;

namespace {

// cpp-httplib listens with a backlog of 5: a burst of clients connecting at once
// overflows it and their SYN is retried only a second later. Listening again on
// the bound socket raises the backlog; the socket is reached through the
// server's protected member.
struct AccesPrise : httplib::Server {
  static auto membre() { return &AccesPrise::svr_sock_; }
};

void agrandirFileDAttente(httplib::Server& serveur) { ::listen((serveur.*AccesPrise::membre()).load(), 1024); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = lireOptions(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "ovrelia-service : " << e.what() << "\n" << texteAide;
    return 2;
  }
  if (options.aide) {
    std::cout << texteAide;
    return 0;
  }

  // SIGINT/SIGTERM are taken by one thread that stops the server cleanly.
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Base> base;
  std::unique_ptr<FileEcritures> ecritures;
  std::unique_ptr<httplib::Server> serveur;
  try {
    initialiserSodium();
    // One more connection than request threads: the group-commit thread has its own.
    base = Base::ouvrir(options.base, options.fils + 1);
    ecritures = std::make_unique<FileEcritures>(*base);
    if (options.certificat) {
      serveur = std::make_unique<httplib::SSLServer>(options.certificat->c_str(), options.cle->c_str());
      const std::size_t fils = options.fils;
      serveur->new_task_queue = [fils] { return new httplib::ThreadPool(fils); };
    } else {
      serveur = std::make_unique<ServeurGarde>(options.connexions);
    }
    if (!serveur->is_valid()) throw std::runtime_error("certificat ou clé illisible");
  } catch (const std::exception& e) {
    std::cerr << "ovrelia-service : " << e.what() << std::endl;
    return 1;
  }

  auto imports = std::make_unique<ServiceImports>(*base, options.ia, options.imports);
  configurerServeur(*serveur, *base, *ecritures, options.reglages, imports.get());

  // cpp-httplib sets SO_REUSEPORT, which lets a second service share a port
  // already taken: ask only for SO_REUSEADDR, so a taken port is an error.
  serveur->set_socket_options([](socket_t prise) {
    int oui = 1;
    ::setsockopt(prise, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
  });

  int port = options.port;
  if (port == 0) {
    port = serveur->bind_to_any_port(options.hote);
    if (port < 0) port = 0;
  } else if (!serveur->bind_to_port(options.hote, port)) {
    port = 0;
  }
  if (port <= 0) {
    std::cerr << "ovrelia-service : impossible d'écouter sur " << options.hote << ":" << options.port << std::endl;
    return 1;
  }
  agrandirFileDAttente(*serveur);
  std::string hote = options.hote.find(':') != std::string::npos ? "[" + options.hote + "]" : options.hote;
  std::cout << "ovrelia-service : écoute sur " << (options.reglages.https ? "https" : "http") << "://" << hote << ":"
            << port << std::endl;

  std::thread arret([&] {
    int recu = 0;
    sigwait(&signaux, &recu);
    serveur->stop();
  });
  arret.detach();
  bool ok = serveur->listen_after_bind();
  imports.reset();  // running analyses end before the base closes
  return ok ? 0 : 1;
}

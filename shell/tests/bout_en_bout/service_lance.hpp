// Runs the real service for the host's end-to-end test, on the address the
// page was built to call, with a fresh SQLite base in its own folder. The
// service is stopped when this object goes, and also when the test process
// dies without running destructors.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bout_en_bout/port_local.hpp"
#include "outils_essai.hpp"

namespace ovrelia::bureau::essai {

class ServiceLance {
 public:
  ServiceLance(const std::string& executable, const std::string& hote, int port, const std::string& origine,
               const std::filesystem::path& dossierEssais) {
    if (portOccupe(hote, port)) {
      erreur_ = "le port " + hote + ":" + std::to_string(port) +
                " est déjà pris par un autre programme : la page ne parlerait pas au service de l'essai";
      return;
    }
    std::filesystem::create_directories(dossierEssais);
    std::string modele = (dossierEssais / "service-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) {
      erreur_ = "dossier de l'essai impossible à créer sous " + dossierEssais.string();
      return;
    }
    dossier_ = modele;
    const std::string base = "sqlite:" + (dossier_ / "service.db").string();
    const std::string ecoute = hote + ":" + std::to_string(port);
    const std::string fichierJournal = (dossier_ / "service.log").string();
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Dies with the test, even when a time limit kills it.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      const int sortie = ::open(fichierJournal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(sortie, STDOUT_FILENO);
      ::dup2(sortie, STDERR_FILENO);
      ::close(sortie);
      ::execl(executable.c_str(), executable.c_str(), "--ecoute", ecoute.c_str(), "--base", base.c_str(), "--origine",
              origine.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready once it accepts connections; an early exit (port taken meanwhile,
    // bad base) is told by its own log.
    for (int i = 0; i < 200; ++i) {
      int etat = 0;
      if (::waitpid(pid_, &etat, WNOHANG) == pid_) {
        pid_ = -1;
        erreur_ = "le service s'est arrêté au démarrage : " + journal();
        return;
      }
      if (portOccupe(hote, port)) return;
      ::usleep(50 * 1000);
    }
    erreur_ = "le service n'écoute pas sur " + ecoute + " après 10 s : " + journal();
  }

  ~ServiceLance() {
    arreter();
    if (!dossier_.empty()) {
      std::error_code ignoree;
      std::filesystem::remove_all(dossier_, ignoree);
    }
  }

  ServiceLance(const ServiceLance&) = delete;
  ServiceLance& operator=(const ServiceLance&) = delete;

  bool demarre() const { return erreur_.empty() && pid_ > 0; }
  const std::string& erreur() const { return erreur_; }
  std::string journal() const { return lireFichier(dossier_ / "service.log"); }

 private:
  void arreter() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      ::usleep(50 * 1000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::filesystem::path dossier_;
  std::string erreur_;
  pid_t pid_ = -1;
};

}  // namespace ovrelia::bureau::essai

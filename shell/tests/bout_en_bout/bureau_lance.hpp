// Starts the host with its test hook and reads what the hook prints.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ovrelia::bureau::essai {

class BureauLance {
 public:
  BureauLance(const std::string& executable, const std::string& script) {
    int tube[2];
    if (::pipe(tube) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(tube[1], STDOUT_FILENO);
      ::close(tube[0]);
      ::close(tube[1]);
      ::setenv("OVRELIA_BUREAU_ESSAI", script.c_str(), 1);
      ::execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(tube[1]);
    sortie_ = tube[0];
  }

  ~BureauLance() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (sortie_ >= 0) ::close(sortie_);
  }

  // The hook's JSON result; nothing when the hook failed or never answered
  // (the host's whole output is then in sortie()). The bound only keeps a
  // broken run from hanging the suite.
  std::optional<nlohmann::json> attendreResultat(int limiteSecondes = 90) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(limiteSecondes);
    for (;;) {
      const auto ligne = texte_.find('\n', lu_);
      if (ligne != std::string::npos) {
        const std::string courante = texte_.substr(lu_, ligne - lu_);
        lu_ = ligne + 1;
        if (courante.starts_with("OVRELIA-ESSAI ")) return nlohmann::json::parse(courante.substr(14), nullptr, false);
        if (courante.starts_with("OVRELIA-ESSAI-ERREUR")) return std::nullopt;
        continue;
      }
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (reste.count() <= 0 || sortie_ < 0) return std::nullopt;
      pollfd attente{sortie_, POLLIN, 0};
      if (::poll(&attente, 1, static_cast<int>(reste.count())) <= 0) return std::nullopt;
      char tampon[4096];
      const auto n = ::read(sortie_, tampon, sizeof tampon);
      if (n <= 0) return std::nullopt;
      texte_.append(tampon, static_cast<std::size_t>(n));
    }
  }

  // Asks the host to close as a desktop session would; its exit status, or
  // -1 when it did not end by itself.
  int arreter() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int etat = 0;
    for (int i = 0; i < 300; ++i) {
      if (::waitpid(pid_, &etat, WNOHANG) == pid_) {
        pid_ = -1;
        lireReste();
        return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
      }
      ::usleep(100 * 1000);
    }
    return -1;
  }

  const std::string& sortie() const { return texte_; }

 private:
  void lireReste() {
    char tampon[4096];
    ssize_t n;
    ::fcntl(sortie_, F_SETFL, O_NONBLOCK);
    while ((n = ::read(sortie_, tampon, sizeof tampon)) > 0) texte_.append(tampon, static_cast<std::size_t>(n));
  }

  pid_t pid_ = -1;
  int sortie_ = -1;
  std::string texte_;
  std::size_t lu_ = 0;
};

}  // namespace ovrelia::bureau::essai

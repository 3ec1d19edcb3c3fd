/*
 * Runs the geometry script under `node` in a child process, reads the child's standard output
 * through a pipe within a time limit and a size cap, and parses the last output line as a JSON
 * object. The script path comes from the OVRELIA_SCRIPT_GEOMETRIE environment variable when it is
 * non-empty, otherwise from the build-time macro. Each failure returns no value and leaves a
 * French message in `erreur`.
 */
#include "cli/mesure_maillages.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include <vector>

#ifndef OVRELIA_SCRIPT_GEOMETRIE
#define OVRELIA_SCRIPT_GEOMETRIE ""
#endif

namespace ovrelia {

namespace {
// The measures of a 100 MB model stay far below this.
constexpr std::size_t kSortieMax = 256u << 20;
}  // namespace

std::optional<Valeur> mesurerMaillagesParNode(const std::string& fichier, int secondes, std::string& erreur) {
  // The environment variable overrides the build-time path, but only when it is non-empty.
  const char* autre = std::getenv("OVRELIA_SCRIPT_GEOMETRIE");
  const std::string script = autre && *autre ? autre : OVRELIA_SCRIPT_GEOMETRIE;
  if (script.empty() || access(script.c_str(), R_OK) != 0) {
    erreur = "script de géométrie introuvable";
    return std::nullopt;
  }
  int tube[2];
  if (pipe(tube) != 0) {
    erreur = "tube impossible";
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(tube[0]);
    close(tube[1]);
    erreur = "processus impossible";
    return std::nullopt;
  }
  if (pid == 0) {
    // In the child, stdout is redirected into the pipe while stderr is left unchanged. If execvp
    // cannot start `node`, which it searches for on PATH, the child exits with 127, and that is
    // reported as a failed measurement.
    dup2(tube[1], STDOUT_FILENO);
    close(tube[0]);
    close(tube[1]);
    std::vector<char*> argv = {const_cast<char*>("node"), const_cast<char*>(script.c_str()),
                               const_cast<char*>(fichier.c_str()), nullptr};
    execvp("node", argv.data());
    _exit(127);
  }
  // The parent closes the write end so that read returns 0 (end of file) once the child has
  // exited.
  close(tube[1]);
  std::string sortie;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(secondes);
  bool fini = false, depasse = false;
  char bloc[65536];
  while (!fini) {
    const auto reste =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
    if (reste <= 0) {
      depasse = true;
      break;
    }
    pollfd p{tube[0], POLLIN, 0};
    // Waits at most one second at a time, so the remaining time is recomputed on each pass.
    const int n = poll(&p, 1, static_cast<int>(reste > 1000 ? 1000 : reste));
    // A poll error leaves the loop with `fini` still false, so the child is killed and the result
    // is reported as a failure.
    if (n < 0) break;
    if (n == 0) continue;
    const ssize_t lu = read(tube[0], bloc, sizeof bloc);
    if (lu <= 0) {
      fini = true;
    } else {
      sortie.append(bloc, static_cast<std::size_t>(lu));
      if (sortie.size() > kSortieMax) {
        depasse = true;
        break;
      }
    }
  }
  close(tube[0]);
  // The child is killed unless end of file was reached (timeout, too much output or poll error).
  // waitpid then reaps it in every case.
  if (!fini) kill(pid, SIGKILL);
  int statut = 0;
  waitpid(pid, &statut, 0);
  if (depasse) {
    erreur = "mesure de la géométrie interrompue (temps ou taille dépassés)";
    return std::nullopt;
  }
  if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
    erreur = "la mesure de la géométrie a échoué";
    return std::nullopt;
  }
  // web-ifc may print its own notices first: the answer is the last line.
  while (!sortie.empty() && (sortie.back() == '\n' || sortie.back() == '\r')) sortie.pop_back();
  // Trailing newlines have been stripped, so rfind finds the start of the last non-empty line, or
  // npos when the output is a single line.
  const std::size_t debut = sortie.rfind('\n');
  try {
    Valeur v = Valeur::depuisJson(debut == std::string::npos ? sortie : sortie.substr(debut + 1));
    if (!v.estObjet()) throw ErreurJson(0, "objet attendu");
    return v;
  } catch (const ErreurJson&) {
    erreur = "réponse de géométrie illisible";
    return std::nullopt;
  }
}

}  // namespace ovrelia

#pragma once
// The plain-HTTP server, with a gatekeeper in front of its workers. Waiting is
// done by one epoll thread: a connection reaches a worker only once its whole
// request head (and a small body) has arrived, and goes back to waiting after
// each answer. Idle or slow clients therefore hold no worker; each wait has a
// deadline, and connections are capped in all and per client address (past a
// cap, the oldest idle connection is closed to make room). A request whose body
// is too large to wait for goes to workers of its own, so that slow uploads
// never take the workers of everyone else's requests.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ovrelia::service {

struct LimitesConnexions {
  std::size_t fils = 64;          // workers
  std::size_t filsGrosCorps = 8;  // workers of requests with a body over the size waited for
  std::size_t total = 2048;
  std::size_t parAdresse = 256;
  std::chrono::milliseconds inactivite{5000};  // keep-alive wait for the next request
  std::chrono::milliseconds tete{10000};       // from a request's first byte to its complete head
  std::chrono::milliseconds requete{30000};    // head and body, from the head's first byte
  std::chrono::milliseconds ecriture{30000};   // each wait to send part of an answer
  std::size_t entetesMax = 64;
  std::size_t tailleTeteMax = 16 * 1024;
  std::size_t requetesParConnexion = 1000;
};

class ServeurGarde : public httplib::Server {
 public:
  explicit ServeurGarde(LimitesConnexions limites);
  ~ServeurGarde() override;

  // For the request handlers: the connection is closed after this answer
  // (its body was refused unread). Applies to the calling worker's request.
  static void fermerApresReponse();

  // The body limit of a request's route: a request declaring more goes straight
  // to a worker, which refuses it unread.
  using LimiteCorps = std::function<std::size_t(const std::string& methode, const std::string& chemin)>;
  void limiterCorps(LimiteCorps f) { limiteCorps_ = std::move(f); }

 private:
  using Horloge = std::chrono::steady_clock;
  struct Etat {
    std::string adresse;
    Horloge::time_point limite;        // idle or head deadline
    Horloge::time_point premierOctet;  // of the request under way, if any
    bool entame = false;               // some bytes of a request have arrived
    bool auTravail = false;            // a worker has it
    bool vidange = false;              // refused: what still comes is read and dropped, then closed
    std::size_t requetes = 0;
    std::size_t octetsAnnonces = 0;  // head and declared body of the request handed over
    std::uint64_t ordre = 0;         // for choosing the oldest idle one
  };

  // Called by the library's accept loop (inline task queue) for each new connection.
  bool process_and_close_socket(socket_t sock) override;

  void surveiller();
  void examiner(int prise);                 // the epoll thread, lock held
  void confier(int prise, bool grosCorps);  // hands to a worker, lock held
  void servir(int prise);                   // on a worker
  // The head and declared size of a next request already arrived whole, if any (worker).
  std::optional<std::size_t> suiteImmediate(int prise);
  void fermer(int prise);  // lock held
  // After a refusal with the request unread: the answer is sent, the sending
  // side closed, and what the client still sends is dropped for a moment, so
  // that it reads the answer instead of a reset connection.
  void vidanger(int prise);                     // lock held, connection not in epoll
  bool fairePlace(const std::string& adresse);  // lock held
  void travailler(bool grosCorps);

  LimitesConnexions limites_;
  LimiteCorps limiteCorps_;
  int epoll_ = -1;
  int reveil_ = -1;  // eventfd waking the epoll thread at stop
  std::mutex verrou_;
  std::unordered_map<int, Etat> connexions_;
  std::unordered_map<std::string, std::size_t> parAdresse_;
  std::uint64_t compteur_ = 0;
  std::vector<char> tampon_;

  std::mutex verrouFile_;
  std::condition_variable travail_;
  std::deque<int> file_;
  std::condition_variable travailGros_;
  std::deque<int> fileGros_;
  bool arret_ = false;
  std::vector<std::thread> ouvriers_;
  std::thread veilleur_;
};

}  // namespace ovrelia::service

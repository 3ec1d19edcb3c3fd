/*
 * Serves HTTP while keeping idle or slow clients away from worker threads. The library's accept
 * loop hands each socket to process_and_close_socket, which enforces the connection caps and
 * registers the socket with epoll. The single epoll thread (surveiller, examiner) peeks at unread
 * bytes and enforces deadlines. Once a head and a small body are present, confier queues the
 * socket for the ordinary or the large-body pool. A worker answers it in servir, then re-registers
 * it with epoll. verrou_ guards the connection table and epoll registrations, and verrouFile_
 * guards the queues and arret_; a socket with auTravail set is out of epoll and skipped by the
 * epoll thread.
 */
#include "http/portier.hpp"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "http/flux_borne.hpp"
#include "http/tete_requete.hpp"

namespace ovrelia::service {
namespace {

// The library's accept loop hands each connection over through its task
// queue; run inline, the hand-over is only the registration with epoll.
struct FileDirecte : httplib::TaskQueue {
  // Running the task at once keeps the accept thread's work to the quick registration that
  // process_and_close_socket does before returning.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// Bodies up to this size are waited for before a worker is given the request.
constexpr std::size_t kPetitCorps = 64 * 1024;

// Per worker thread, read by servir after process_request and reset around each request, so one
// request's refusal never carries over to the next request on the same thread.
thread_local bool fermerApres = false;

// The send neither blocks nor raises SIGPIPE, and a short or failed write is ignored because the
// connection is about to be closed or drained.
void envoyerRefus(int prise, std::string_view statut, std::string_view code) {
  std::string corps = "{\"code\":\"" + std::string(code) + "\"}";
  std::string r =
      "HTTP/1.1 " + std::string(statut) +
      "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(corps.size()) +
      "\r\n\r\n" + corps;
  (void)::send(prise, r.data(), r.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace

void ServeurGarde::fermerApresReponse() { fermerApres = true; }

ServeurGarde::ServeurGarde(LimitesConnexions limites) : limites_(limites) {
  new_task_queue = [] { return new FileDirecte; };
  set_keep_alive_max_count(limites_.requetesParConnexion);
  // A single peek can hold the largest allowed head plus kPetitCorps, for example 16 KiB + 64 KiB,
  // which lets examiner see whether a small body has fully arrived.
  tampon_.resize(limites_.tailleTeteMax + kPetitCorps);
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  // The destructor writes to this eventfd so that epoll_wait returns at once instead of after its
  // 100 ms timeout.
  reveil_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = reveil_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, reveil_, &e);
  for (std::size_t i = 0; i < limites_.fils; ++i) ouvriers_.emplace_back([this] { travailler(false); });
  for (std::size_t i = 0; i < limites_.filsGrosCorps; ++i) ouvriers_.emplace_back([this] { travailler(true); });
  veilleur_ = std::thread([this] { surveiller(); });
}

ServeurGarde::~ServeurGarde() {
  {
    // arret_ is set under verrouFile_ so that waiting workers see it when notified; the epoll
    // thread is joined before the remaining sockets are closed.
    std::lock_guard l(verrouFile_);
    arret_ = true;
  }
  travail_.notify_all();
  travailGros_.notify_all();
  std::uint64_t un = 1;
  (void)::write(reveil_, &un, sizeof un);
  veilleur_.join();
  for (auto& t : ouvriers_) t.join();
  std::lock_guard l(verrou_);
  for (auto& [prise, etat] : connexions_) ::close(prise);
  ::close(epoll_);
  ::close(reveil_);
}

bool ServeurGarde::process_and_close_socket(socket_t sock) {
  std::lock_guard l(verrou_);
  std::string adresse = adresseDistante(sock);
  // Past the caps with nothing evictable, the client gets a 503 and the socket is closed here.
  if (!fairePlace(adresse)) {
    envoyerRefus(sock, "503 Service Unavailable", "trop_de_connexions");
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return false;
  }
  Etat& e = connexions_[sock];
  e.adresse = adresse;
  e.limite = Horloge::now() + limites_.inactivite;
  // ordre grows on each registration and each return from a worker, so the smallest value marks
  // the connection idle longest.
  e.ordre = ++compteur_;
  ++parAdresse_[adresse];
  epoll_event ev{};
  // Edge-triggered, and examiner only peeks, so bytes already waiting are reported again only when
  // more bytes arrive or the socket is re-added.
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  ev.data.fd = sock;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, sock, &ev);
  return true;
}

bool ServeurGarde::fairePlace(const std::string& adresse) {
  // When the address is at its own cap, only a connection of that same address may be evicted;
  // when only the total is reached, any address's may. For example, the 257th connection of one
  // address closes that address's oldest idle one.
  const bool pleinAdresse = parAdresse_[adresse] >= limites_.parAdresse;
  if (!pleinAdresse && connexions_.size() < limites_.total) return true;
  // The oldest connection that is waiting with nothing under way goes.
  int victime = -1;
  std::uint64_t plusAncien = UINT64_MAX;
  for (const auto& [prise, e] : connexions_) {
    if (e.auTravail || e.entame || (pleinAdresse && e.adresse != adresse)) continue;
    if (e.ordre < plusAncien) {
      plusAncien = e.ordre;
      victime = prise;
    }
  }
  if (victime < 0) return false;
  fermer(victime);
  return true;
}

void ServeurGarde::fermer(int prise) {
  auto it = connexions_.find(prise);
  if (it == connexions_.end()) return;
  // The count is erased at zero so that the map keeps no entry for addresses that no longer hold a
  // connection.
  if (--parAdresse_[it->second.adresse] == 0) parAdresse_.erase(it->second.adresse);
  connexions_.erase(it);
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, prise, nullptr);
  ::shutdown(prise, SHUT_RDWR);
  ::close(prise);
}

void ServeurGarde::vidanger(int prise) {
  Etat& e = connexions_.at(prise);
  e.vidange = true;
  e.entame = false;
  e.auTravail = false;
  // surveiller closes the socket once this deadline passes, and sends no 408 because entame is
  // cleared.
  e.limite = Horloge::now() + std::chrono::seconds(2);
  ::shutdown(prise, SHUT_WR);
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  ev.data.fd = prise;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, prise, &ev);
}

void ServeurGarde::surveiller() {
  std::vector<epoll_event> evenements(256);
  auto prochainTour = Horloge::now();
  for (;;) {
    int n = ::epoll_wait(epoll_, evenements.data(), static_cast<int>(evenements.size()), 100);
    {
      std::lock_guard f(verrouFile_);
      // Checked on every wake-up, so the stop is seen within one wait.
      if (arret_) return;
    }
    std::lock_guard l(verrou_);
    for (int i = 0; i < n; ++i) {
      int prise = evenements[i].data.fd;
      if (prise == reveil_) continue;
      auto it = connexions_.find(prise);
      // An event gathered before the socket was handed to a worker may still be in this batch.
      if (it == connexions_.end() || it->second.auTravail) continue;
      if (evenements[i].events & (EPOLLERR | EPOLLHUP)) {
        fermer(prise);
        continue;
      }
      examiner(prise);
    }
    // Deadlines, a few times a second.
    auto maintenant = Horloge::now();
    if (maintenant < prochainTour) continue;
    prochainTour = maintenant + std::chrono::milliseconds(100);
    // Collected first because fermer erases entries from connexions_.
    std::vector<int> echues;
    for (const auto& [prise, e] : connexions_)
      if (!e.auTravail && e.limite <= maintenant) echues.push_back(prise);
    for (int prise : echues) {
      // Only a partly received request gets a 408; an idle keep-alive connection is closed
      // silently.
      if (connexions_[prise].entame) envoyerRefus(prise, "408 Request Timeout", "delai_depasse");
      fermer(prise);
    }
  }
}

void ServeurGarde::examiner(int prise) {
  Etat& e = connexions_[prise];
  if (e.vidange) {
    // A draining connection's bytes are read and dropped until none are left; end of stream or an
    // error closes it.
    for (;;) {
      ssize_t n = ::recv(prise, tampon_.data(), tampon_.size(), MSG_DONTWAIT);
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      fermer(prise);
      return;
    }
  }
  // A peek leaves the bytes in the socket for the library's parser on the worker.
  ssize_t n = ::recv(prise, tampon_.data(), tampon_.size(), MSG_PEEK | MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    fermer(prise);
    return;
  }
  if (n < 0) return;
  if (!e.entame) {
    e.entame = true;
    e.premierOctet = Horloge::now();
    // The head deadline runs from the request's first byte, not from when the connection was
    // opened.
    e.limite = e.premierOctet + limites_.tete;
  }
  auto a = analyserTete(std::string_view(tampon_.data(), static_cast<std::size_t>(n)), limites_.entetesMax,
                        limites_.tailleTeteMax);
  switch (a.etat) {
    case AnalyseTete::Etat::incomplete: return;
    case AnalyseTete::Etat::tropDEntetes:
    case AnalyseTete::Etat::tropLongue:
      envoyerRefus(prise, "431 Request Header Fields Too Large", "entetes_trop_grands");
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, prise, nullptr);
      vidanger(prise);
      return;
    case AnalyseTete::Etat::invalide:
      envoyerRefus(prise, "400 Bad Request", "demande_invalide");
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, prise, nullptr);
      vidanger(prise);
      return;
    case AnalyseTete::Etat::complete: break;
  }
  // A small body, or the start of a large one, is waited for here too: a
  // client that declares a body and sends nothing holds no worker.
  const bool refuse = a.longueurCorps && limiteCorps_ && *a.longueurCorps > limiteCorps_(a.methode, a.chemin);
  // Waits for the head plus min(body, 64 KiB). For example, a 500-byte head with a 10000-byte body
  // waits for 10500 bytes. A client expecting 100-continue sends nothing more, and a refused body
  // is never read, so neither waits.
  if (a.longueurCorps && !a.attendContinue && !refuse &&
      static_cast<std::size_t>(n) < a.taille + std::min(*a.longueurCorps, kPetitCorps))
    return;
  e.octetsAnnonces = a.taille + a.longueurCorps.value_or(0);
  // A refused body goes to the ordinary pool because its body is answered unread.
  confier(prise, !refuse && a.longueurCorps.value_or(0) > kPetitCorps);
}

void ServeurGarde::confier(int prise, bool grosCorps) {
  Etat& e = connexions_[prise];
  e.auTravail = true;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, prise, nullptr);
  {
    std::lock_guard f(verrouFile_);
    (grosCorps ? fileGros_ : file_).push_back(prise);
  }
  (grosCorps ? travailGros_ : travail_).notify_one();
}

void ServeurGarde::travailler(bool grosCorps) {
  std::deque<int>& file = grosCorps ? fileGros_ : file_;
  std::condition_variable& travail = grosCorps ? travailGros_ : travail_;
  for (;;) {
    int prise;
    {
      std::unique_lock f(verrouFile_);
      travail.wait(f, [&] { return arret_ || !file.empty(); });
      if (arret_) return;
      prise = file.front();
      file.pop_front();
    }
    servir(prise);
  }
}

// Returns nothing when the head is incomplete, the client expects 100-continue, or the body is
// large or not fully arrived; those requests go back through epoll.
std::optional<std::size_t> ServeurGarde::suiteImmediate(int prise) {
  pollfd p{prise, POLLIN, 0};
  if (::poll(&p, 1, 1) <= 0) return std::nullopt;
  // tampon_ belongs to the epoll thread under verrou_, so each worker keeps its own buffer.
  thread_local std::vector<char> tampon;
  tampon.resize(limites_.tailleTeteMax + kPetitCorps);
  ssize_t n = ::recv(prise, tampon.data(), tampon.size(), MSG_PEEK | MSG_DONTWAIT);
  if (n <= 0) return std::nullopt;
  auto a = analyserTete(std::string_view(tampon.data(), static_cast<std::size_t>(n)), limites_.entetesMax,
                        limites_.tailleTeteMax);
  if (a.etat != AnalyseTete::Etat::complete || a.attendContinue) return std::nullopt;
  const std::size_t corps = a.longueurCorps.value_or(0);
  const bool refuse = limiteCorps_ && corps > limiteCorps_(a.methode, a.chemin);
  // A large body goes back through the epoll thread to the workers of large bodies.
  if (!refuse && (corps > kPetitCorps || static_cast<std::size_t>(n) < a.taille + corps)) return std::nullopt;
  return a.taille + corps;
}

void ServeurGarde::servir(int prise) {
  Horloge::time_point debut;
  std::size_t requetes, octets;
  {
    // The fields are copied and the lock released, so verrou_ is not held while the request is
    // served.
    std::lock_guard l(verrou_);
    const Etat& e = connexions_.at(prise);
    debut = e.premierOctet;
    requetes = e.requetes;
    octets = e.octetsAnnonces;
  }
  for (;;) {
    FluxBorne flux(prise, debut + limites_.requete, limites_.ecriture, octets);
    fermerApres = false;
    // The request that reaches requetesParConnexion, or one served while the server is stopping,
    // is answered as the last on its connection.
    bool dernier = requetes + 1 >= limites_.requetesParConnexion || !is_running();
    bool fermeParClient = false;
    bool ok = process_request(flux, dernier, fermeParClient, nullptr);
    bool garder = ok && !dernier && !fermeParClient && !fermerApres;
    const bool nonLu = fermerApres;
    fermerApres = false;
    if (nonLu || !garder) {
      std::lock_guard l(verrou_);
      // A body refused unread is drained rather than closed, so the client reads the answer and
      // not a reset connection.
      if (nonLu) vidanger(prise);
      else fermer(prise);
      return;
    }
    ++requetes;
    // A client that sends its next request at once is served here, without a
    // trip through the epoll thread; any other goes back to waiting there.
    auto suite = suiteImmediate(prise);
    if (!suite) break;
    debut = Horloge::now();
    octets = *suite;
  }

  std::lock_guard l(verrou_);
  Etat& e = connexions_.at(prise);
  e.auTravail = false;
  e.entame = false;
  e.requetes = requetes;
  // A fresh ordre makes this connection the last candidate for eviction.
  e.ordre = ++compteur_;
  e.limite = Horloge::now() + limites_.inactivite;
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  ev.data.fd = prise;
  // Re-added, epoll reports a next request that has already arrived.
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, prise, &ev);
}

}  // namespace ovrelia::service

/*
 * Runs the import jobs of this process. lancer records a job in the base and queues its bytes in
 * memory, and a fixed set of worker threads takes queued jobs and runs executer, which writes
 * progress, the result or the failure back to the base. A single watch thread, every battementMs,
 * refreshes the heartbeat of this process's running jobs, fails stale jobs of any process and
 * forgets old finished ones. mutex_ guards file_ and arret_; reveil_ wakes workers and veille_
 * wakes the watcher at shutdown. lire uses the caller's connection and can fail a stale job
 * itself, so a poll always sees the job end.
 */
#include "imports/service_imports.hpp"

#include <iostream>
#include <nlohmann/json.hpp>

#include "auth/jetons.hpp"
#include "auth/temps.hpp"
#include "http/erreur_api.hpp"
#include "imports/depot_imports.hpp"
#include "imports/travail_import.hpp"
#include "store/depot.hpp"

namespace ovrelia::service {

// processus_ is a fresh identifier for each instance, so its jobs' heartbeats stop when this
// instance ends. The threads start in the body, after every member they use is initialised.
ServiceImports::ServiceImports(Base& base, ConfigurationIA ia, ReglagesImports reglages)
    : base_(base), ia_(std::move(ia)), reglages_(reglages), processus_(nouvelIdentifiant()) {
  for (std::size_t i = 0; i < reglages_.fils; ++i) ouvriers_.emplace_back([this] { travailler(); });
  veilleur_ = std::thread([this] { veiller(); });
}

ServiceImports::~ServiceImports() {
  {
    std::lock_guard verrou(mutex_);
    // arret_ is set under the mutex so a thread cannot miss it between checking its predicate and
    // waiting. Jobs still queued are dropped, because workers return as soon as arret_ is set.
    arret_ = true;
  }
  reveil_.notify_all();
  veille_.notify_all();
  for (auto& o : ouvriers_) o.join();
  veilleur_.join();
}

std::string ServiceImports::lancer(const std::string& organisationId, const std::string& genre,
                                   const std::string& nomFichier, std::string octets) {
  const std::string id = nouvelIdentifiant();
  const std::int64_t maintenant = maintenantMs();
  // mutex_ stays held through the base transaction, so the queue size checked below is still valid
  // when the job is pushed. Other uploads, and workers taking a job, wait meanwhile.
  std::unique_lock verrou(mutex_);
  if (file_.size() >= reglages_.enAttenteMax) throw ErreurApi{429, "occupe", std::nullopt};
  {
    auto c = base_.emprunter();
    Transaction tx(*c, true);
    // One upload of the organisation at a time counts and creates, whichever process takes it.
    depot::verrouillerOrganisation(*c, organisationId);
    // Only jobs with a live heartbeat count. With parOrganisation 3 and three live jobs, a fourth
    // upload gets 429.
    if (depot::importsEnCours(*c, organisationId, vivantDepuis(maintenant)) >= reglages_.parOrganisation)
      throw ErreurApi{429, "occupe", std::nullopt};
    // The deadline is stored in the base and also carried by the queued Travail, so both the
    // worker and the watchdog enforce it.
    depot::creerImport(*c, id, organisationId, genre, nomFichier, processus_, maintenant,
                       maintenant + reglages_.dureeMaxMs);
    tx.valider();
  }
  // The job is queued only after the commit, so a worker never runs a job that is absent from the
  // base.
  file_.push_back({id, genre, std::move(octets), maintenant + reglages_.dureeMaxMs});
  verrou.unlock();
  reveil_.notify_one();
  return id;
}

std::optional<std::string> ServiceImports::lire(Connexion& c, const std::string& organisationId,
                                                const std::string& id) {
  const std::int64_t maintenant = maintenantMs();
  // Finished jobs older than conservationMs are filtered out here, as if already forgotten.
  auto i = depot::import(c, organisationId, id, maintenant - reglages_.conservationMs);
  if (!i) return std::nullopt;
  // With battementMs 5000, a heartbeat older than 15 s is stale. abandonnerImports then fails
  // every stale job in the base, not only this one, and the job is read again to get its new
  // state.
  if (i->etat == "en_cours" && (i->echeance < maintenant || i->battement < vivantDepuis(maintenant))) {
    // Its process stopped, or it ran past its deadline: a poller never waits forever.
    depot::abandonnerImports(c, maintenant, vivantDepuis(maintenant));
    i = depot::import(c, organisationId, id, maintenant - reglages_.conservationMs);
    if (!i) return std::nullopt;
  }
  nlohmann::json j = {{"id", i->id}, {"etat", i->etat}, {"avancement", {{"fait", i->fait}, {"total", i->total}}}};
  if (i->etat == "erreur")
    j["erreur"] = {{"code", i->erreurCode.value_or("interne")}, {"message", i->erreurMessage.value_or("")}};
  std::string texte = j.dump();
  // The stored result is object text such as {"resultat":…,"analyse":…}, and size > 2 skips "{}".
  // Dropping the dump's closing brace and the result's opening brace, then joining them with a
  // comma, gives one JSON object.
  if (i->etat == "terminee" && i->resultat && i->resultat->size() > 2) {
    // The stored result fields join the answer as they are, without a second parse.
    texte.pop_back();
    texte += "," + i->resultat->substr(1);
  }
  return texte;
}

void ServiceImports::travailler() {
  for (;;) {
    Travail t;
    {
      std::unique_lock verrou(mutex_);
      // The predicate covers spurious wakeups and a notification sent before this worker started
      // waiting.
      reveil_.wait(verrou, [this] { return arret_ || !file_.empty(); });
      if (arret_) return;
      // The job is moved out under the lock and executer runs without it, so lancer and the other
      // workers are not held up.
      t = std::move(file_.front());
      file_.pop_front();
    }
    executer(t);
  }
}

void ServiceImports::executer(const Travail& t) {
  try {
    if (t.genre != "dqe") throw EchecImport("non_disponible", "genre d'import non pris en charge");
    auto analyseur = ia_.analyseur();
    const std::string resultat =
        analyserFichier(t.octets, *analyseur, reglages_.tailleBloc, [&](std::size_t fait, std::size_t total) {
          const std::int64_t maintenant = maintenantMs();
          if (maintenant > t.echeance)
            throw EchecImport("interne",
                              "analyse trop longue : abandonn\xC3\xA9"
                              "e");
          auto c = base_.emprunter();
          depot::avancerImport(*c, t.id, static_cast<std::int64_t>(fait), static_cast<std::int64_t>(total), maintenant);
        });
    auto c = base_.emprunter();
    depot::terminerImport(*c, t.id, resultat, maintenantMs());
  } catch (const EchecImport& e) {
    try {
      auto c = base_.emprunter();
      depot::echouerImport(*c, t.id, e.code, e.what(), maintenantMs());
    } catch (const std::exception& x) {
      std::cerr << "ovrelia-service : import non enregistr\xC3\xA9 : " << x.what() << std::endl;
    }
  } catch (const std::exception& x) {
    std::cerr << "ovrelia-service : import interrompu : " << x.what() << std::endl;
    try {
      auto c = base_.emprunter();
      depot::echouerImport(*c, t.id, "interne", "", maintenantMs());
    } catch (const std::exception&) {
    }
  }
}

// The lock is released during base work so shutdown is not blocked. The heartbeat runs before
// abandonnerImports so this process's own jobs are fresh when staleness is judged after a slow
// round.
void ServiceImports::veiller() {
  std::unique_lock verrou(mutex_);
  while (!arret_) {
    verrou.unlock();
    try {
      const std::int64_t maintenant = maintenantMs();
      auto c = base_.emprunter();
      depot::battreImports(*c, processus_, maintenant);
      depot::abandonnerImports(*c, maintenant, vivantDepuis(maintenant));
      depot::oublierImports(*c, maintenant - reglages_.conservationMs);
    } catch (const std::exception& e) {
      std::cerr << "ovrelia-service : veille des imports : " << e.what() << std::endl;
    }
    verrou.lock();
    veille_.wait_for(verrou, std::chrono::milliseconds(reglages_.battementMs), [this] { return arret_; });
  }
}

}  // namespace ovrelia::service

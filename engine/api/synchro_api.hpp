// Document sync operations of the workspace API. The engine keeps the sync's
// state and makes every decision; the page keeps the timers and the transport
// and calls, in turn:
//   synchro.demarrer {organisation, lectureSeule} → {suite, chemin, session}
//   synchro.charger {session, reponse} → {ok}
//   synchro.planifier → {planifier}
//   synchro.envoyer → {ecritures: [{id, chemin, corps: {version, contenu}}]}
//   synchro.repondre {id, reponse} → {continuer}
//   synchro.terminerEnvoi {inattendu} → {}
//   synchro.tirer → {chemin (null: nothing to pull), session}
//   synchro.recevoirTirage {session, reponse} → {planifier}
//   synchro.arreter {vider} → {}
//   synchro.etat → {organisation, lectureSeule}
// Every answer also carries the published state {etat, conflits}. An answer
// `reponse` is {statut: number, corps} or {statut: "reseau"}; instead of
// `corps`, {texte: "<the body as it came>"} or {corpsJoint: true} with the
// body handed beside the arguments as bytes (a whole workspace is megabytes:
// it is then neither parsed nor escaped again in JavaScript).
#pragma once

#include "core/valeur.hpp"
#include "synchro/synchro.hpp"
#include "workspace/espace.hpp"

#include <memory>
#include <optional>
#include <string>

namespace ovrelia {

// A service answer's body handed beside the arguments, shared rather than copied.
using CorpsJoint = std::shared_ptr<const std::string>;

class SynchroApi {
 public:
  explicit SynchroApi(Espace& espace) : synchro_(espace) {}
  // The answer to `operation` when it is a sync operation, none otherwise.
  std::optional<Valeur> executer(const std::string& operation, const Valeur& arguments, const CorpsJoint& corpsJoint = nullptr);

  Synchro& synchro() { return synchro_; }

 private:
  Synchro synchro_;
};

}  // namespace ovrelia

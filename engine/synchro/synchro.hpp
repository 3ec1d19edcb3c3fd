// The document sync's state and decisions. The page owns the timers and the
// transport: it asks this object what to request, hands back each answer and
// publishes the resulting state. Nothing here waits or does I/O besides the
// workspace's own storage port.
#pragma once

#include "core/valeur.hpp"
#include "synchro/connus.hpp"
#include "synchro/depart.hpp"
#include "synchro/documents.hpp"
#include "synchro/ecritures.hpp"
#include "workspace/espace.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

inline constexpr const char* kCleOrganisation = "ovrelia.cache.organisation";
inline constexpr const char* kCleDernierImport = "ovrelia.import.dernier";
// The organisation last loaded under a role that edits nothing: until it is
// loaded again with the right to edit, the service's content wins at each load.
inline constexpr const char* kCleLectureSeule = "ovrelia.synchro.lectureSeule";
inline constexpr const char* kPrefixeSauvegarde = "ovrelia.sauvegarde.";

// One answer of the service: a status and its JSON body, or no answer at all.
struct ReponseService {
  std::optional<int> statut;  // none: no answer (network)
  Valeur corps;
  // A documents answer may instead come as its text, read document by
  // document: the content of a document already held is then never parsed.
  std::shared_ptr<const std::string> texte;
  bool succes() const { return statut && *statut >= 200 && *statut < 300; }
};

// `/documents/` + type + `/` + key, each part URL-encoded.
std::string cheminDocument(std::string_view id);
// encodeURIComponent.
std::string encoderUrl(std::string_view texte);

class Synchro {
 public:
  explicit Synchro(Espace& espace) : espace_(espace) {}

  enum class Suite { Rien, Arreter, Charger };
  // Rien: this organisation is already synced (only the read-only flag is
  // taken). Arreter: another one is; stop it (without emptying) and start
  // again. Charger: state `chargement`; answer the full GET with `charger`.
  // A synced organisation that becomes editable is loaded again (Charger), so
  // that nothing typed while it was read-only is ever sent.
  Suite demarrer(const std::string& organisation, bool lectureSeule);
  // The full GET's answer for the start of `session`. True when the sync now
  // runs (subscribe, poll, schedule a send at once); false when the load
  // failed (state `hors_ligne`) or the answer belongs to an abandoned start.
  bool charger(long long session, const ReponseService& reponse);

  // A store changed or a send is due: false when nothing is synced.
  bool planifier();
  // Starts a send: the writes to make in order, each to be answered with
  // `repondre`, then `terminerEnvoi`. Empty when there is nothing to send.
  std::vector<Ecriture> envoyer();
  // False when the send must stop here (no answer, or signed out).
  bool repondre(const std::string& id, const ReponseService& reponse);
  // Ends the send; `inattendu` when it broke for another reason.
  void terminerEnvoi(bool inattendu);

  // The pull to make, none when nothing is synced.
  std::optional<std::string> cheminTirage() const;
  // True when a send should be scheduled at once (the pull brought the service back).
  bool recevoirTirage(long long session, const ReponseService& reponse);

  void arreter(bool vider);

  const std::string& etat() const { return etat_; }
  int conflits() const { return conflits_; }
  long long session() const { return session_; }
  const std::optional<std::string>& organisation() const { return organisation_; }
  bool lectureSeule() const { return lectureSeule_; }
  // The code of the service's refusal of the last send (quota_depasse…), empty when none.
  const std::string& refus() const { return refus_; }
  const Connus& connus() const { return connus_; }

 private:
  std::optional<std::string> lire(const std::string& cle);
  void ecrire(const std::string& cle, const std::string& valeur);
  void effacer(const std::string& cle);
  void ecrireConnus();
  void sauvegarder(const std::string& raison, const Valeur& contenu);
  void viderOngletsEtImport();
  void echecChargement(const std::string& organisation);
  void avancerCurseurApres(const Valeur& corpsReponse);

  Espace& espace_;
  std::optional<std::string> organisation_;  // being synced
  std::optional<std::string> enChargement_;  // asked for, load not answered yet
  bool lectureSeule_ = false;
  std::optional<std::string> curseur_;
  Connus connus_;
  Empreintes empreintes_;
  std::string etat_ = "inactif";
  std::string refus_;
  int conflits_ = 0;
  long long session_ = 0;

  // The send in progress: what each write carries, and how it went so far.
  std::map<std::string, Ecriture, std::less<>> envoi_;
  bool envoiEnCours_ = false;
  bool horsLigne_ = false;
  bool sessionExpiree_ = false;
};

}  // namespace ovrelia

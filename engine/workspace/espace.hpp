// The workspace: the persisted stores (workspace/magasins.hpp), restored at creation, and the
// operations that keep them consistent with one another (undo histories,
// the editable lock, marking affaires modified, deleting an affaire).
#pragma once

#include "core/valeur.hpp"
#include "workspace/historique.hpp"
#include "workspace/magasin.hpp"
#include "workspace/ports.hpp"
#include "workspace/stockage_ordonne.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

using Transformation = std::function<Valeur(const Valeur&)>;

inline constexpr const char* kClePurge = "ovrelia.purge.remplissage-1";

// Documents an affaire reads when it has none stored.
Valeur prixParDefaut();
Valeur ressourcesParDefaut();
// The company state of a first start: one empty library, default and active.
Valeur ressourcesPremierDemarrage(const Ports& ports);
Valeur situationsParDefaut();

class Espace {
 public:
  // Creates every store and restores it from the storage.
  explicit Espace(Ports ports);
  Espace(const Espace&) = delete;
  Espace& operator=(const Espace&) = delete;

  // The names of workspace/magasins.hpp's list, in its order.
  static const std::vector<std::string>& nomsDesMagasins();
  Magasin& magasin(std::string_view nom);
  const Valeur& registre() { return magasin("affaires").etat(); }
  // The host's ports; writes through this storage come after the stores' waiting writes.
  Ports& ports() { return ports_; }

  // Writes every store with a waiting change (see Ports::ecritureDifferee).
  // False when a write failed: that store stays waiting for the next call.
  bool ecrireEnAttente();

  // The one-time purge run at start-up.
  void purgerUneFois();

  // Registry.
  std::string creerAffaire(const Valeur& champs);
  void modifierAffaire(std::string_view id, const Valeur& champs);
  void changerStatut(std::string_view id, std::string_view statut);
  void toucher(std::string_view id);
  void supprimerAffaire(std::string_view id);  // across every store, in order
  // False when the affaire's status locks it, or when the whole workspace is
  // read-only (the member's role edits nothing).
  bool estModifiable(std::string_view id);
  void fixerLectureSeule(bool lectureSeule) { lectureSeule_ = lectureSeule; }
  bool lectureSeule() const { return lectureSeule_; }
  // Refuses ("espace.lectureSeule") a change while the workspace is read-only.
  void exigerModifiable() const;

  // Take-off and project prices: one document per affaire with 100 undo steps.
  // `magasinAffaire` is "metre" or "prix". Returns whether a step was recorded.
  bool appliquer(std::string_view magasinAffaire, std::string_view affaire, const Transformation& t);
  bool annuler(std::string_view magasinAffaire, std::string_view affaire);
  bool retablir(std::string_view magasinAffaire, std::string_view affaire);
  bool initialiserMetre(std::string_view affaire, const Valeur& metre);
  // A change made outside the undo history (e.g. while creating an affaire):
  // applied to the document and to every state of its history, so that
  // moving through the history never takes it back. False when nothing changed.
  bool ecrireHorsHistorique(std::string_view magasinAffaire, std::string_view affaire, const Transformation& t);
  Valeur document(std::string_view magasinAffaire, std::string_view affaire);
  const Historique* historique(std::string_view magasinAffaire, std::string_view affaire) const;
  // Used when the stores are replaced from the service, and on freeze/free of prices.
  void viderHistoriques();
  void viderHistorique(std::string_view magasinAffaire, std::string_view affaire);

  // Resources: one workspace-wide record with its own history.
  bool appliquerRessources(const Transformation& t);
  bool annulerRessources();
  bool retablirRessources();
  bool ecrireRessourcesHorsHistorique(const Transformation& t);  // as ecrireHorsHistorique
  void viderHistoriqueRessources() { historiqueRessources_ = Historique{}; }
  const Historique& historiqueRessources() const { return historiqueRessources_; }

  // Situations, costs, versions, settings, templates.
  void appliquerSituations(std::string_view affaire, const Transformation& t);
  void appliquerCouts(std::string_view affaire, const Transformation& t);
  void ajouterVersion(std::string_view affaire, const Valeur& version);
  void supprimerVersions(std::string_view affaire);
  void modifierParametres(const Transformation& t);
  void ajouterModele(const Valeur& modele);
  void supprimerModele(std::string_view id);

 private:
  struct MagasinAffaires {
    std::unique_ptr<Magasin> magasin;
    std::string champ;  // "metres" or "projets"
    std::function<Valeur()> parDefaut;
    std::map<std::string, Historique, std::less<>> historiques;
  };
  MagasinAffaires& parAffaire(std::string_view nom);
  const MagasinAffaires* parAffaire(std::string_view nom) const;
  void fixerDocument(MagasinAffaires& m, std::string_view affaire, const Valeur& doc);

  // The stores write through the host's storage itself; everyone else
  // through ordonne_.
  Ports portsMagasins_;
  std::unique_ptr<StockageOrdonne> ordonne_;
  Ports ports_;
  bool lectureSeule_ = false;
  std::map<std::string, std::unique_ptr<Magasin>, std::less<>> magasins_;
  MagasinAffaires metre_;
  MagasinAffaires prix_;
  Historique historiqueRessources_;
};

}  // namespace ovrelia

// The priced take-off of one affaire: quantities, dry costs, K, selling
// prices and DQE amounts of every poste, recomputed from the documents.
//
// `actualiser` is called with the current documents after any change. What
// did not change is not recomputed: a poste keeps its quantity while its
// record and its lignes keep their identity (found by walking the old and the
// new node maps side by side), and its price while its pricing entry, the
// resources, the settings and the affaire-level K are the same values.
#pragma once

#include "core/decimal.hpp"
#include "core/valeur.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/debourse.hpp"
#include "takeoff/quantites.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ovrelia {

struct EntreesChiffrage {
  std::string affaire;
  Valeur metre;
  Valeur prix;        // the affaire's pricing record
  Valeur ressources;  // the company resources record (`etat`)
  Valeur parametres;  // company settings
  Valeur fiche;       // the registry record of the affaire, or null
};

struct PosteChiffre {
  std::string id;
  Valeur noeud;
  ResultatPoste quantite;
  Valeur tarification;  // its entry in the pricing record, null when it has none
  CalculPoste calcul;
  std::optional<Decimal> montant;  // quantity x rounded price, rounded to the currency
  std::string erreurMontant;       // why the DQE cannot be computed, when this poste stops it
  unsigned long long version = 0;  // changes whenever anything above changes
  unsigned long long versionMontant = 0;
  unsigned long long generationVue = 0;  // the last computation that found it in the tree
  // The poste's row of the DQE view, kept while the version and the DQE's availability stay.
  mutable Valeur ligneDqe;
  mutable unsigned long long versionLigneDqe = 0;
  mutable bool ligneDqeDisponible = false;
  // The poste's row of the pricing view, kept while the version and what the
  // row reads beside it (its depth, the profit it would inherit) stay.
  mutable Valeur ligneVue;
  mutable unsigned long long versionLigneVue = 0;
  mutable std::string cleLigneVue;
};

struct LigneArbre {
  static constexpr std::size_t kHorsCalcul = static_cast<std::size_t>(-1);
  std::string id;
  bool lot = false;
  int profondeur = 0;
  const Valeur* noeud = nullptr;
  PosteChiffre* poste = nullptr;     // for a poste: its results (what `poste(id)` finds)
  std::size_t entree = kHorsCalcul;  // its place in the whole take-off's computation, when there was one
  std::size_t fin = 0;               // for a lot: index just past its content
  // DQE figures of a lot's content.
  Decimal sousTotal;
  bool aMontant = false;
  int incomplets = 0;
};

struct TotauxDqe {
  bool disponible = false;
  std::string erreur;  // the CalcError message when not available
  Decimal totalHt;
  std::string tauxTva;  // percent text in force
  Decimal tva;
  Decimal totalTtc;
  std::string devise;
  int decimales = 0;
  std::string document;  // "dqe" or "dpgf"
  int postes = 0;
  int incomplets = 0;
  int quantitesNulles = 0;
  int sansQuantite = 0;
  int sansPrix = 0;
  int kImpossibles = 0;
};

class Chiffrage {
 public:
  Chiffrage();
  ~Chiffrage();
  Chiffrage(const Chiffrage&) = delete;
  Chiffrage& operator=(const Chiffrage&) = delete;

  void actualiser(const EntreesChiffrage& entrees);

  const EntreesChiffrage& entrees() const { return entrees_; }
  // Lots and postes in tree order (lignes left out).
  const std::vector<LigneArbre>& arbre() const { return arbre_; }
  const PosteChiffre* poste(std::string_view id) const;
  const TotauxDqe& dqe() const { return dqe_; }
  // Changes whenever any result changes.
  unsigned long long generation() const { return generation_; }
  PrixProjet& prixProjet() { return *prixProjet_; }
  CalculDebourse& debourse() { return *debourse_; }

 private:
  // A node of the tree by id, with its type and its place in the take-off's computation.
  struct NoeudTrouve {
    const Valeur* noeud;
    std::string_view type;
    std::size_t entree;
  };
  using TrouverLotOuPoste = std::function<NoeudTrouve(std::string_view)>;
  void reconstruireArbre(const TrouverLotOuPoste& trouver);
  void calculerMontants(bool tout);

  EntreesChiffrage entrees_;
  bool premier_ = true;
  std::vector<LigneArbre> arbre_;
  std::unordered_map<std::string, PosteChiffre> postes_;
  std::unique_ptr<PrixProjet> prixProjet_;
  std::unique_ptr<CalculDebourse> debourse_;
  TotauxDqe dqe_;
  unsigned long long generation_ = 0;
  unsigned long long compteur_ = 0;
};

// The currency of an affaire's prices: its library's, else the company's.
std::string deviseDesPrix(const Valeur& ressources, std::string_view affaire, const Valeur& parametres);

}  // namespace ovrelia

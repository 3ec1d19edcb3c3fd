// The dry cost ("déboursé sec") of a composition and of a poste, and the
// price of a resource inside an affaire. Nothing is rounded here.
#pragma once

#include "core/decimal.hpp"
#include "core/texte.hpp"
#include "core/valeur.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ovrelia {

// One line to evaluate: quantity and loss texts as stored, the unit price
// when one was found and read, and whether a resource was chosen at all.
struct LigneACouter {
  std::string_view quantite;
  std::string_view perte;
  std::optional<Decimal> prix;
  bool avecRessource = true;
};

struct LigneCoutee {
  std::optional<Decimal> montant;  // quantity x (1 + loss) x price
  // "quantite_invalide", "perte_invalide", "prix_manquant"; "ressource_manquante"
  // replaces them when the line has no resource.
  std::string erreur;
};

struct ResultatComposition {
  Decimal total;
  int lignesEnErreur = 0;
  std::vector<LigneCoutee> lignes;
};

ResultatComposition debourseComposition(const std::vector<LigneACouter>& lignes);

// Resource prices of one affaire: its own override, else its library's price,
// raised by the material surcharge or the social charges. Read once per
// resource and kept: the object lives for one state of the inputs.
class PrixProjet {
 public:
  PrixProjet(Valeur ressources, std::string affaire, const Valeur& prixAffaire, const Valeur& parametres);

  // The price as text at full precision; none when the resource has no price.
  // A base price that is not a decimal is passed on untouched.
  std::optional<std::string> texte(std::string_view ressourceId) const;
  // The same, read as a decimal; none when missing or unreadable.
  const std::optional<Decimal>& decimal(std::string_view ressourceId);

  const Valeur& ressources() const { return ressources_; }
  const std::string& affaire() const { return affaire_; }

 private:
  Valeur ressources_;
  std::string affaire_;
  std::optional<Decimal> facteurMateriaux_;
  std::optional<Decimal> facteurMainOeuvre_;
  std::unordered_map<std::string, std::optional<Decimal>, HacherTexte, std::equal_to<>> memo_;
};

// `prixRessourceProjet` as a free function.
std::optional<std::string> prixRessourceProjet(const Valeur& ressources, std::string_view affaire,
                                               const Valeur& prixAffaire, const Valeur& parametres,
                                               std::string_view ressourceId);

// Evaluates composition lines ({ressourceId, quantite, perte}) at the affaire's prices.
ResultatComposition coutComposition(const Valeur& lignes, PrixProjet& prix);

struct Debourse {
  std::optional<Decimal> debourse;
  int lignesEnErreur = 0;
  // The library ouvrage's evaluation it comes from, null otherwise: postes
  // following one ouvrage share it, and what is computed from it.
  const ResultatComposition* ouvrage = nullptr;
};

// The dry cost of a poste from its pricing record. The evaluation of each
// ouvrage's lines is kept, since many postes follow the same ouvrage.
class CalculDebourse {
 public:
  explicit CalculDebourse(PrixProjet& prix) : prix_(prix) {}
  Debourse debourseTarification(const Valeur& tarification);
  const ResultatComposition& ouvrage(std::string_view id, const Valeur& ouvrage);
  PrixProjet& prix() { return prix_; }

 private:
  const ResultatComposition* ouvrageParId(std::string_view id);

  PrixProjet& prix_;
  std::unordered_map<std::string, ResultatComposition, HacherTexte, std::equal_to<>> ouvrages_;
  // By id, the library's ouvrage evaluated, or null when it is missing or has no lines.
  std::unordered_map<std::string, const ResultatComposition*, HacherTexte, std::equal_to<>> parId_;
};

}  // namespace ovrelia

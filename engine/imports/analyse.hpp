// The analysis of a read bill: the records an analyser returns (document
// analysis, classified lines), the analyser contract, the two-pass driver and
// the rules analyser that needs no AI provider.
#pragma once

#include "core/valeur.hpp"
#include "imports/document.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct ColonnesFeuille {
  int feuille = 0;
  std::optional<int> ligneEntete;
  std::optional<std::string> code, designation, unite, quantite, pu, montant;
  std::string raisonQuantite;
};

struct RoleFeuille {
  int index = 0;
  std::string role;  // dqe, recapitulatif, sous_detail, metre, couverture, obsolete, autre
  bool importer = false;
  std::string raison;
};

struct AnalyseDocument {
  std::vector<RoleFeuille> feuilles;
  std::vector<ColonnesFeuille> colonnes;
  std::optional<std::string> devise, tauxTva, multiplicateur;
  std::vector<std::string> remarques;
  const ColonnesFeuille* colonnesDe(int feuille) const;
};

// Numbers a model read itself from a PDF, as decimal text.
struct ValeursLigne {
  std::optional<std::string> quantite, pu, montant;
};

struct LigneClassee {
  int feuille = 0;
  int ligne = 0;
  std::string type;  // lot, titre, poste, reference, total, recapitulatif, ignorer
  std::optional<int> parent;
  std::optional<std::string> code;
  std::string designation;
  std::optional<std::string> unite;
  double confiance = 0;
  std::optional<std::string> remarque;
  std::optional<ValeursLigne> valeurs;  // PDF only
};

struct Consommation {
  long long entree = 0, sortie = 0, cacheLu = 0;
};

struct Analyse {
  AnalyseDocument document;
  std::vector<LigneClassee> lignes;
  std::vector<std::pair<int, int>> nonAnalysees;  // (feuille, ligne)
  Consommation consommation;
  std::string modele;
};

// Records to and from JSON; reading checks the exact shape (fields, enumerations,
// integers) and throws DonneeInvalide import.enregistrementInvalide naming the first problem.
Valeur documentEnValeur(const AnalyseDocument& d);
AnalyseDocument documentDepuisValeur(const Valeur& v);
Valeur lignesEnValeur(const std::vector<LigneClassee>& lignes);
std::vector<LigneClassee> lignesDepuisValeur(const Valeur& v);
Valeur analyseEnValeur(const Analyse& a);

struct RequeteAnalyseur {
  std::string consignes;
  std::string contexte;  // empty on the first pass
  std::string contenu;
  std::string schema;    // "document" or "lignes"
  std::string_view pdf;  // the PDF's bytes when one is attached; owned by the caller
};

struct ReponseAnalyseur {
  Valeur resultat;
  Consommation consommation;
};

// An answer cut short by its provider: the driver halves the block.
class ReponseTronquee : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Analyseur {
 public:
  virtual ~Analyseur() = default;
  virtual std::string description() const = 0;
  virtual ReponseAnalyseur analyser(const RequeteAnalyseur& requete) = 0;
};

// The fixed rules: "règles (sans IA)", zero consumption.
std::unique_ptr<Analyseur> analyseurRegles();

struct OptionsAnalyse {
  std::size_t tailleBloc = 250;
  std::function<void(std::size_t, std::size_t)> avancement;
};

// The two passes over a bill with the bill's records: the sheets marked
// `importer`, the open lots carried from block to block.
Analyse analyserGrille(const DocumentLu& document, Analyseur& analyseur, const OptionsAnalyse& options = {});

// A PDF bill in two calls with the file attached: the model reads the numbers
// itself (`valeurs`); every line is on sheet 0.
Analyse analyserPdf(std::string_view octets, Analyseur& analyseur);

// The normalised form of a text: accents removed, lower case, trimmed.
std::string normaliser(std::string_view texte);

}  // namespace ovrelia

// The import proposal: the lots and postes of an analysed bill, with their
// alerts, the checks of subtotals and of the document total, and which are
// safe to accept without review.
#pragma once

#include "core/valeur.hpp"
#include "imports/analyse.hpp"
#include "imports/document.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

inline constexpr double kSeuilAcceptation = 0.9;

struct ControleTotal {
  std::string statut = "absent";  // ok, ecart, absent
  std::string calcule = "0";
  std::optional<std::string> fichier;
};

struct ElementImport {
  std::string id;
  int feuille = 0;
  int ligne = 0;
  std::string type;    // lot, poste
  std::string typeIA;  // the analysis type
  std::optional<std::string> parent;
  int profondeur = 0;
  std::string code, designation, unite, uniteLue;
  std::optional<std::string> quantite, pu, montant, formuleQuantite;
  double confiance = 1;
  std::optional<std::string> remarque;
  std::vector<std::string> alertes;
  bool acceptable = false;
  std::optional<ControleTotal> totalLot;  // lots only
};

struct LigneEcartee {
  int feuille, ligne;
  std::string typeIA, designation;
};

struct Proposition {
  AnalyseDocument document;
  std::vector<ElementImport> elements;
  std::vector<LigneEcartee> ecartees;
  std::vector<std::pair<int, int>> nonAnalysees;
  ControleTotal totalDocument;
  double seuil = kSeuilAcceptation;
  std::string modele;
};

Proposition assembler(const DocumentLu& document, const Analyse& analyse, double seuil = kSeuilAcceptation);
Valeur propositionEnValeur(const Proposition& p);

// A measurement line from a quantity formula such as 2*3.5*0.2+4*1.2.
struct LigneDeveloppee {
  std::string nombre, longueur, largeur, hauteur, formule;
  bool deduction = false;
};
// The lines of a simple quantity formula (sums and products of numbers) when
// their total equals the quantity; none otherwise.
std::optional<std::vector<LigneDeveloppee>> developperFormule(std::string_view formule, std::string_view unite,
                                                              std::string_view quantite);
Valeur lignesDeveloppeesEnValeur(const std::vector<LigneDeveloppee>& lignes);

}  // namespace ovrelia

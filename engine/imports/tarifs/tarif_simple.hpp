// A supplier's price list read without AI: its header row and columns found
// from their words, its lines, each line matched with a catalogue resource
// (by code, else by the words of the designation through a word index), and
// the comparison of the list's prices with those of one library.
#pragma once

#include "core/valeur.hpp"
#include "imports/document.hpp"
#include "takeoff/metre.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

struct EnteteTarif {
  int ligne = -1;  // index of the header row in the sheet's rows; -1 when none qualifies
  std::optional<int> code, designation, unite, prix;  // 0-based columns
};

struct LigneTarif {
  int source = 0;  // index of the row in the sheet's rows
  std::string code, designation, unite, prix;
};

// The header text of a cell as compared with the words: accents removed, lower
// case, ". : ( )" removed, blanks collapsed, trimmed.
std::string normaliserEntete(std::string_view texte);
EnteteTarif detecterEntete(const FeuilleLue& feuille);
std::vector<LigneTarif> lireTarif(const FeuilleLue& feuille, const EnteteTarif& entete);

struct Rapprochement {
  std::optional<std::string> ressourceId;
  std::string par;  // code, identique, designation, or empty
};

// Each resource matched at most once, lines in order.
std::vector<Rapprochement> rapprocherRessources(const Valeur& etat, const std::vector<LigneTarif>& lignes);

struct LigneComparee {
  LigneTarif ligne;
  Rapprochement rapprochement;
  std::string statut;  // nouvelle, sans_prix, hausse, baisse, inchange
  std::optional<std::string> ancien, ecart;
  bool alerte = false;
};

std::vector<LigneComparee> comparerTarif(const Valeur& etat, std::string_view bibliotheque,
                                         const std::vector<LigneTarif>& lignes, int seuil = 20);
bool retenueParDefaut(const LigneComparee& l);

// The ticked rows into the library: a resource created for each unmatched one
// (the list's code when free), then each price written with source `tarif`.
Valeur appliquerTarif(const Valeur& etat, std::string_view bibliotheque, const std::vector<LigneComparee>& retenues,
                      std::string_view natureNouvelles, const GenerateurId& nouvelId, std::string_view horodatage);

// A ratio of the larger price to the smaller within 15 % of 10, 20, 25, 40, 50, 100 or 1000.
bool erreurUnite(std::string_view nouveau, std::string_view actuel);

Valeur enteteEnValeur(const EnteteTarif& e);
Valeur lignesEnValeur(const std::vector<LigneTarif>& lignes);
Valeur comparaisonEnValeur(const std::vector<LigneComparee>& lignes);

}  // namespace ovrelia

// The take-off as the editor's grid reads it: the rows in display order for
// an index range, one node with its place in the tree, the units in use.
// What needs the whole tree (display order, descendant counts) is built once
// per change of the child lists and kept; quantities are computed per poste
// when a row asks for them and kept while the poste's records keep their
// identity. A change thus costs the page the few rows it shows, not the
// whole document.
#pragma once

#include "core/valeur.hpp"
#include "takeoff/quantites.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ovrelia {

class Espace;

// One take-off's view. `replies` are the ids of collapsed rows (screen state,
// owned by the page); the display order is kept per collapsed set.
class VueDuMetre {
 public:
  // Follows the take-off's current value: a new revision when its identity changed.
  void suivre(const Valeur& metre);
  // The affaire's status lock, returned with the rows: a new revision when it changed.
  void suivreVerrou(bool verrou);
  bool verrou() const { return verrou_; }
  long long revision() const { return revision_; }
  const Valeur& metre() const { return metre_; }

  // { revision, verrou, total, debut, rangees: [...] } for the display rows [debut, fin);
  // each row carries `edition`, { colonne: why it is not editable, or null }.
  Valeur rangees(const std::vector<std::string>& replies, std::size_t debut, std::size_t fin);
  // { revision, verrou, total }.
  Valeur etat(const std::vector<std::string>& replies);
  // { revision, verrou, index, fin, rangee, ancetres, rang } or null for an unknown id;
  // index and fin (end of its shown subtree) are null while a collapsed ancestor hides it.
  Valeur noeud(const std::vector<std::string>& replies, std::string_view id);
  // Codes of the known units of the postes, most used first, ties in table order.
  Valeur unitesUtilisees() const;

 private:
  // A poste's results, valid while its record, its child list and its lignes' records keep their identity.
  struct CalculPoste {
    Valeur poste;
    Valeur enfants;
    std::vector<Valeur> lignes;
    ResultatPoste resultat;
    std::unordered_map<std::string, ResultatLigne> resultatsLignes;
  };

  struct Comptes {
    int sousLots = 0;
    int postes = 0;
    int lignes = 0;
  };
  struct Rangee {
    std::string_view id;  // points into base_
    char type;            // 'l' lot, 'p' poste, 'g' ligne
    int profondeur;
    std::size_t fin;      // end of the shown subtree
    std::size_t enfants;  // direct children, shown or not
  };

  void construireStructure();
  void construireOrdre(const std::vector<std::string>& replies);
  // Brings the structure and the order up to date for this collapsed set.
  void preparer(const std::vector<std::string>& replies);
  Valeur rangeeEnValeur(const Rangee& r, const Valeur& noeud);
  // Results are computed for the postes the page asks about, and kept.
  const CalculPoste* calculDuPoste(std::string_view id);

  Valeur metre_;
  long long revision_ = 0;
  bool verrou_ = false;
  std::unordered_map<std::string, CalculPoste> calculs_;

  // Built from base_ (a take-off value with the same `enfants`): types and descendant counts.
  Valeur base_;
  bool structureAJour_ = false;
  std::unordered_map<std::string_view, char> types_;
  std::unordered_map<std::string_view, Comptes> comptes_;

  // Display order for the collapsed set `replies_`.
  bool ordreAJour_ = false;
  std::vector<std::string> replies_;
  std::vector<Rangee> ordre_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// The views of every affaire's take-off (the "metre.vue.*" operations).
class VuesMetre {
 public:
  // The affaire's view, following its current take-off.
  VueDuMetre& vue(Espace& espace, const std::string& affaire);

 private:
  std::map<std::string, VueDuMetre, std::less<>> vues_;
};

}  // namespace ovrelia

// Pricing of the postes of an affaire (`postes` of its pricing record): the
// source of the dry cost, the linked ouvrage, the poste's own copy of a
// composition and the signal that the ouvrage changed since the copy.
#pragma once

#include "core/valeur.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// {source:"ouvrage", ouvrageId:null, composition:null, empreinteOrigine:null, debourse:"", benefice:""}.
Valeur tarificationParDefaut();
// The poste's record laid over the default record.
Valeur tarificationPoste(const Valeur& prixAffaire, std::string_view posteId);

Valeur modifierTarification(const Valeur& prixAffaire, std::string_view posteId, const Valeur& champs);
Valeur lierOuvrage(const Valeur& prixAffaire, std::string_view posteId, std::string_view ouvrageId);
using TransformationLignes = std::function<Valeur(const Valeur&)>;
// Copy on write: the poste's own composition, made from its ouvrage's lines when it has none.
Valeur modifierComposition(const Valeur& prixAffaire, std::string_view posteId, const Valeur& ouvrages,
                           const TransformationLignes& transformation);
Valeur reprendreOuvrage(const Valeur& prixAffaire, std::string_view posteId);
Valeur garderVersion(const Valeur& prixAffaire, std::string_view posteId, const Valeur& ouvrages);

// "modifie", "lie", "ouvrage_supprime" or "sans_ouvrage".
std::string etatLien(const Valeur& tarification, const Valeur& ouvrages);
// The own composition, else the linked ouvrage's lines, else an empty list.
Valeur compositionEffective(const Valeur& tarification, const Valeur& ouvrages);
bool nouvelleVersion(const Valeur& tarification, const Valeur& ouvrages);
// JSON text of [[ressourceId, quantite, perte], ...].
std::string empreinte(const Valeur& lignes);

struct DifferenceLigne {
  std::string type;  // "retiree", "modifiee", "ajoutee"
  std::string cle;   // resource id, "#", rank among the lines of that resource
  Valeur avant;      // null for "ajoutee"
  Valeur apres;      // null for "retiree"
};
std::vector<DifferenceLigne> comparerCompositions(const Valeur& miennes, const Valeur& leurs);

}  // namespace ovrelia

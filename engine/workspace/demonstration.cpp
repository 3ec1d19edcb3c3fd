/*
 * Builds a complete demonstration affaire into copies of the workspace records and returns them.
 * It picks or creates a library. It reuses or adds the fixed resources and prices them where the
 * library has no price. It reuses or composes the fixed ouvrages and creates the affaire in the
 * registry. It then walks the fixed take-off table to insert lots, postes and measurement lines,
 * building the matching pricing record as it goes. The order matters: ouvrages are composed from
 * the resource ids gathered in step 2, and postes are linked to the ouvrage ids gathered in step
 * 3.
 */
#include "workspace/demonstration.hpp"

#include "core/pays.hpp"
#include "pricing/catalogue_depart.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/commun.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "workspace/espace.hpp"
#include "workspace/registre.hpp"

#include <map>

namespace ovrelia {
namespace {

// Demonstration resources as key, designation, nature, family, unit and price text. The key only
// wires ouvrages to resource ids inside this file; reuse across runs goes by designation.
const std::vector<RessourceModele>& ressourcesDemo() {
  static const std::vector<RessourceModele> r = {
      {"ciment", "Ciment CPJ 45", "materiau", "Liants & Bétons", "t", "95000"},
      {"sable", "Sable de lagune", "materiau", "Granulats & Terres", "m³", "12000"},
      {"gravier", "Gravier concassé 5/15", "materiau", "Granulats & Terres", "m³", "18000"},
      {"laterite", "Latérite", "materiau", "Granulats & Terres", "m³", "6500"},
      {"acier", "Acier HA", "materiau", "Aciers & Coffrages", "kg", "650"},
      {"bois", "Bois de coffrage", "materiau", "Aciers & Coffrages", "m²", "3500"},
      {"agglo", "Agglos pleins de 15", "materiau", "Maçonnerie", "u", "350"},
      {"macon", "Maçon qualifié", "main_oeuvre", "Main-d'œuvre", "h", "2500"},
      {"manoeuvre", "Manœuvre", "main_oeuvre", "Main-d'œuvre", "h", "1200"},
      {"ferrailleur", "Ferrailleur", "main_oeuvre", "Main-d'œuvre", "h", "2500"},
      {"coffreur", "Coffreur", "main_oeuvre", "Main-d'œuvre", "h", "2300"},
      {"betonniere", "Bétonnière 350 L", "materiel", "Matériel & Engins", "h", "3000"},
      {"pelle", "Pelle hydraulique avec conducteur", "materiel", "Matériel & Engins", "h", "45000"},
      {"compacteur", "Compacteur à plaque vibrante", "materiel", "Matériel & Engins", "h", "5000"},
  };
  return r;
}

// Demonstration ouvrages as key, designation, unit and lines of {resource key, quantity, third
// text}. Every resource key named in a line exists in ressourcesDemo, so the parCle map built in
// step 2 resolves each one.
const std::vector<OuvrageModele>& ouvragesDemo() {
  static const std::vector<OuvrageModele> o = {
      {"decapage", "Décapage de terre végétale sur 20 cm", "m²", {{"pelle", "0.012", ""}, {"manoeuvre", "0.05", ""}}},
      {"fouille", "Fouille en rigole en terrain ordinaire", "m³", {{"pelle", "0.06", ""}, {"manoeuvre", "0.8", ""}}},
      {"remblai",
       "Remblai en latérite compactée",
       "m³",
       {{"laterite", "1.25", "10"}, {"manoeuvre", "1.2", ""}, {"compacteur", "0.25", ""}}},
      {"proprete",
       "Béton de propreté dosé à 150 kg/m³",
       "m³",
       {{"ciment", "0.15", "5"},
        {"sable", "0.45", "10"},
        {"gravier", "0.85", "10"},
        {"manoeuvre", "4", ""},
        {"betonniere", "1", ""}}},
      {"semelles",
       "Béton armé pour semelles, dosé à 350 kg/m³",
       "m³",
       {{"ciment", "0.35", "5"},
        {"sable", "0.4", "10"},
        {"gravier", "0.8", "10"},
        {"acier", "80", "10"},
        {"bois", "3", "15"},
        {"macon", "6", ""},
        {"ferrailleur", "5", ""},
        {"manoeuvre", "8", ""},
        {"betonniere", "1.5", ""}}},
      {"poteaux",
       "Béton armé pour poteaux, poutres et chaînages",
       "m³",
       {{"ciment", "0.35", "5"},
        {"sable", "0.4", "10"},
        {"gravier", "0.8", "10"},
        {"acier", "120", "10"},
        {"bois", "10", "15"},
        {"coffreur", "6", ""},
        {"macon", "8", ""},
        {"ferrailleur", "7", ""},
        {"manoeuvre", "10", ""},
        {"betonniere", "1.5", ""}}},
      {"agglos",
       "Maçonnerie en agglos pleins de 15",
       "m²",
       {{"agglo", "10", "5"},
        {"ciment", "0.012", "5"},
        {"sable", "0.04", "10"},
        {"macon", "1", ""},
        {"manoeuvre", "1", ""}}},
      {"enduit",
       "Enduit au mortier de ciment, deux couches",
       "m²",
       {{"ciment", "0.009", "5"}, {"sable", "0.025", "10"}, {"macon", "0.45", ""}, {"manoeuvre", "0.3", ""}}},
  };
  return o;
}

// One measurement line of a poste: dimension texts, an optional formula, and whether the line is
// deducted. Empty texts are passed on as empty values.
struct LigneDemo {
  const char* designation;
  const char* nombre;
  const char* longueur;
  const char* largeur;
  const char* hauteur;
  const char* formule;
  bool deduction;
};

// One row of the take-off table. Rows are read in order, and profondeur picks the parent from the
// stack of lots opened so far, so the flat table encodes the tree.
struct NoeudDemo {
  int profondeur;  // 0 at the root
  bool lot;
  const char* code;
  const char* designation;
  const char* unite;
  const char* quantite;     // typed quantity
  const char* beneficeLot;  // lot profit
  const char* ouvrage;      // key of the demonstration ouvrage
  const char* source;       // "direct" or "sous_traitance"
  const char* debourse;     // typed dry cost
  std::vector<LigneDemo> lignes;
};

// Shared by both storey chainage lines of poste 3.2.2, so the two lines always carry the same
// formula.
const char* const kChainage = "(2*20+2*10+3*9.4)*0.2*0.3";

// Each poste carries either an ouvrage key or a source with a typed dry cost, and the pricing loop
// chooses by whether ouvrage is empty. Only lot 2 carries a lot profit.
const std::vector<NoeudDemo>& metreDemo() {
  static const std::vector<NoeudDemo> m = {
      {0, true, "1", "INSTALLATION DE CHANTIER", "", "", "", "", "", "", {}},
      {1, false, "1.1", "Installation, amenée et repli du matériel", "ff", "1", "", "", "direct", "3500000", {}},
      {0, true, "2", "TERRASSEMENTS", "", "", "8", "", "", "", {}},
      {1,
       false,
       "2.1",
       "Décapage de terre végétale",
       "m²",
       "",
       "",
       "decapage",
       "",
       "",
       {{"Emprise du bâtiment plus 2 m", "", "24", "14", "", "", false}}},
      {1,
       false,
       "2.2",
       "Fouilles en rigole pour semelles filantes",
       "m³",
       "",
       "",
       "fouille",
       "",
       "",
       {{"Façades", "2", "20", "0.6", "0.8", "", false},
        {"Pignons", "2", "10", "0.6", "0.8", "", false},
        {"Refends", "3", "9.4", "0.5", "0.8", "", false}}},
      {1,
       false,
       "2.3",
       "Remblais compactés sous dallage",
       "m³",
       "",
       "",
       "remblai",
       "",
       "",
       {{"Intérieur du bâtiment", "", "19.4", "9.4", "0.3", "", false}}},
      {0, true, "3", "GROS ŒUVRE", "", "", "", "", "", "", {}},
      {1, true, "3.1", "FONDATIONS", "", "", "", "", "", "", {}},
      {2,
       false,
       "3.1.1",
       "Béton de propreté sous semelles",
       "m³",
       "",
       "",
       "proprete",
       "",
       "",
       {{"Épaisseur 5 cm sous toutes les semelles", "", "", "", "", "(2*20+2*10)*0.6*0.05 + 3*9.4*0.5*0.05", false}}},
      {2,
       false,
       "3.1.2",
       "Béton armé pour semelles filantes",
       "m³",
       "",
       "",
       "semelles",
       "",
       "",
       {{"Façades", "2", "20", "0.6", "0.3", "", false},
        {"Pignons", "2", "10", "0.6", "0.3", "", false},
        {"Refends", "3", "9.4", "0.5", "0.3", "", false}}},
      {1, true, "3.2", "ÉLÉVATIONS", "", "", "", "", "", "", {}},
      {2,
       false,
       "3.2.1",
       "Béton armé pour poteaux 20×20",
       "m³",
       "",
       "",
       "poteaux",
       "",
       "",
       {{"Poteaux du rez-de-chaussée", "16", "0.2", "0.2", "3", "", false},
        {"Poteaux de l'étage", "16", "0.2", "0.2", "2.8", "", false}}},
      {2,
       false,
       "3.2.2",
       "Béton armé pour poutres et chaînages 20×30",
       "m³",
       "",
       "",
       "poteaux",
       "",
       "",
       {{"Chaînage haut du rez-de-chaussée", "", "", "", "", kChainage, false},
        {"Chaînage haut de l'étage", "", "", "", "", kChainage, false}}},
      {2,
       false,
       "3.2.3",
       "Maçonnerie en agglos pleins de 15",
       "m²",
       "",
       "",
       "agglos",
       "",
       "",
       {{"Façades du rez-de-chaussée", "2", "20", "3", "", "", false},
        {"Pignons du rez-de-chaussée", "2", "10", "3", "", "", false},
        {"Façades de l'étage", "2", "20", "2.8", "", "", false},
        {"Pignons de l'étage", "2", "10", "2.8", "", "", false},
        {"Portes 90×210", "6", "0.9", "2.1", "", "", true},
        {"Fenêtres 120×100", "14", "1.2", "1", "", "", true}}},
      {2,
       false,
       "3.2.4",
       "Enduit ciment sur les deux faces des murs",
       "m²",
       "",
       "",
       "enduit",
       "",
       "",
       {{"Deux faces, ouvertures déduites", "", "", "", "", "2*((2*20+2*10)*(3+2.8) - 6*0.9*2.1 - 14*1.2*1)", false}}},
      {0, true, "4", "LOTS TECHNIQUES", "", "", "", "", "", "", {}},
      {1, false, "4.1", "Plomberie et appareils sanitaires", "ff", "1", "", "", "sous_traitance", "4200000", {}},
      {1, false, "4.2", "Électricité, courants forts et faibles", "ff", "1", "", "", "sous_traitance", "5600000", {}},
  };
  return m;
}

// Returns nom when no affaire already has exactly that name; otherwise it tries "nom (2)", "nom
// (3)" and so on until one is free. Example: with "Demo" and "Demo (2)" taken, the result is "Demo
// (3)". Each candidate rescans every affaire.
std::string nomLibre(const Valeur& registre, std::string_view nom) {
  auto pris = [&](const std::string& n) {
    bool trouve = false;
    registre["affaires"].pourChaqueMembre([&](const std::string&, const Valeur& a) {
      if (texteDe(a, "nom") == n) trouve = true;
    });
    return trouve;
  };
  std::string candidat(nom);
  for (int n = 2; pris(candidat); ++n) candidat = std::string(nom) + " (" + std::to_string(n) + ")";
  return candidat;
}

}  // namespace

// Every record it changes is built from copies of e and returned in the Demonstration; nothing is
// stored here. The first 10 characters of horodatage are taken as the date.
Demonstration genererDemonstration(const EntreesDemonstration& e, const GenerateurId& nouvelId,
                                   std::string_view horodatage, std::string_view nom) {
  Demonstration d;
  Valeur etat = e.ressources;
  // The calendar date of the ISO timestamp. Its first 4 characters give a newly created library's
  // period.
  std::string date(horodatage.substr(0, 10));

  // 1. The library: the active one, else the first; a workspace without any gets its first-start library.
  std::string bibliotheque;
  // The active library is used only if it still exists in bibliotheques; an active id with no
  // library falls through to the default.
  if (etat["bibliothequeActive"].estTexte() && etat["bibliotheques"].contient(etat["bibliothequeActive"].texte())) {
    bibliotheque = etat["bibliothequeActive"].texte();
  } else if (auto premiere = bibliothequeParDefaut(etat)) {
    bibliotheque = *premiere;
  } else {
    // The created library also becomes the active one, so a later generation takes it in the first
    // branch.
    Creee c = creerBibliotheque(
        etat, nouvelId,
        Valeur::objet({{"nom", Valeur("Bibliothèque principale")}, {"periode", Valeur(date.substr(0, 4))}}));
    etat = c.etat.avec("bibliothequeActive", Valeur(c.id));
    bibliotheque = c.id;
  }

  // 2. Resources, reused by exact designation; prices set only where the library has none.
  std::map<std::string, std::string, std::less<>> parCle;
  // Matching is by exact designation text, so a resource renamed by the user is not found and a
  // new one is created beside it.
  for (const RessourceModele& m : ressourcesDemo()) {
    std::string id;
    for (const Valeur& rid : etat["ordreRessources"].elements()) {
      if (texteDe(etat["ressources"][rid.texte()], "designation") == m.designation) {
        id = rid.texte();
        break;
      }
    }
    if (id.empty()) {
      Creee c = ajouterRessource(etat, nouvelId,
                                 Valeur::objet({{"designation", Valeur(m.designation)},
                                                {"nature", Valeur(m.nature)},
                                                {"famille", Valeur(m.famille)},
                                                {"unite", Valeur(m.unite)}}));
      etat = c.etat;
      id = c.id;
      ++d.ressourcesCreees;
    }
    // An existing price is kept even when it differs from the demo price. Only ids without a price
    // in this library get the demo one, with origin "saisie".
    if (!etat["bibliotheques"][bibliotheque]["prix"].contient(id)) {
      etat = fixerPrix(etat, bibliotheque, id, m.prix, horodatage, "saisie");
    }
    // parCle maps each demo key to its resource id, whether reused or just created; step 3
    // composes ouvrages through it.
    parCle.emplace(m.cle, id);
  }

  // 3. Ouvrages, reused by exact designation without touching their lines.
  std::map<std::string, std::string, std::less<>> ouvrages;
  for (const OuvrageModele& m : ouvragesDemo()) {
    std::string id;
    for (const Valeur& oid : etat["ordreOuvrages"].elements()) {
      if (texteDe(etat["ouvrages"][oid.texte()], "designation") == m.designation) {
        id = oid.texte();
        break;
      }
    }
    // A reused ouvrage keeps its own lines even if they differ from the demo composition. Only a
    // newly created one is composed from the demo lines.
    if (id.empty()) {
      Creee c = creerOuvrageCompose(etat, nouvelId, m, parCle);
      etat = c.etat;
      id = c.id;
      ++d.ouvragesCreees;
    }
    ouvrages.emplace(m.cle, id);
  }

  // 4-5. The affaire, its library and, when its country's VAT differs from the company's, its own rate.
  auto echeance = dateApres(date, 21);
  // The affaire is created on e.registre, not on etat. The registry and the resource record evolve
  // separately, and both are returned.
  Creation creation = creerAffaire(e.registre,
                                   Valeur::objet({{"nom", Valeur(nomLibre(e.registre, nom))},
                                                  {"client", Valeur("Direction régionale de l'Équipement")},
                                                  {"pays", Valeur("CI")},
                                                  {"devise", Valeur("XOF")},
                                                  {"dateLimiteRemise", echeance ? Valeur(*echeance) : Valeur()}}),
                                   nouvelId(), horodatage);
  d.affaire = creation.id;
  d.registre = creation.registre;
  // The library is assigned on the resource record only after the affaire exists, because its id
  // is needed.
  etat = attribuerBibliotheque(etat, d.affaire, bibliotheque);
  Valeur prix = prixParDefaut();
  PackPays pack = packDuPays("CI", "XOF");
  // The country pack's VAT is compared as text with the company's tva setting. Only when they
  // differ does the affaire get its own rate.
  if (pack.tva && *pack.tva != texteNombre(e.parametres["tva"])) prix = fixerTva(prix, *pack.tva);

  // 6. The take-off, walked in table order.
  Valeur metre = metreVide();
  // Stack of parent ids by depth. Index 0 is the root; each lot pushes its id so that rows one
  // level deeper attach to it.
  std::vector<std::string> parents{std::string(kRacine)};
  for (const NoeudDemo& n : metreDemo()) {
    // Truncating to depth+1 entries makes the last entry the lot opened at the level above.
    // Example: before row 3.2 (depth 1) the stack [root, 3, 3.1] becomes [root, 3], so 3.2
    // attaches to lot 3.
    parents.resize(static_cast<std::size_t>(n.profondeur) + 1);
    const std::string& parent = parents.back();
    // Inserting at the current child count appends, which keeps siblings in table order.
    std::size_t index = enfantsDe(metre, parent).size();
    std::string id = nouvelId();
    if (n.lot) {
      metre = inserer(
          metre,
          nouveauLot(id, parent, Valeur::objet({{"code", Valeur(n.code)}, {"designation", Valeur(n.designation)}})),
          index);
      // A non-empty beneficeLot sets that lot's profit; an empty one leaves the lot without one.
      if (*n.beneficeLot) prix = fixerBeneficeLot(prix, id, n.beneficeLot);
      // Lots have no measurement lines or pricing of their own.
      parents.push_back(id);
      continue;
    }
    metre = inserer(metre,
                    nouveauPoste(id, parent,
                                 Valeur::objet({{"code", Valeur(n.code)},
                                                {"designation", Valeur(n.designation)},
                                                {"unite", Valeur(n.unite)},
                                                {"quantiteSaisie", Valeur(n.quantite)}})),
                    index);
    ++d.postes;
    // Each line gets its own fresh id and is inserted at its position i under the new poste.
    for (std::size_t i = 0; i < n.lignes.size(); ++i) {
      const LigneDemo& l = n.lignes[i];
      metre = inserer(metre,
                      nouvelleLigne(nouvelId(), id,
                                    Valeur::objet({{"designation", Valeur(l.designation)},
                                                   {"nombre", Valeur(l.nombre)},
                                                   {"longueur", Valeur(l.longueur)},
                                                   {"largeur", Valeur(l.largeur)},
                                                   {"hauteur", Valeur(l.hauteur)},
                                                   {"formule", Valeur(l.formule)},
                                                   {"deduction", Valeur(l.deduction)}})),
                      i);
    }
    // A poste with an ouvrage key is linked to the id of that ouvrage from step 3. Otherwise it is
    // priced from its source and typed dry cost. Every poste in the table has one or the other.
    if (*n.ouvrage) {
      // Every ouvrage key in the table exists in ouvragesDemo, so this lookup finds an id created
      // or reused in step 3.
      prix = lierOuvrage(prix, id, ouvrages[n.ouvrage]);
    } else {
      prix = modifierTarification(prix, id,
                                  Valeur::objet({{"source", Valeur(n.source)}, {"debourse", Valeur(n.debourse)}}));
    }
  }

  d.ressources = etat;
  // A metres or projets record that is not an object is replaced by an empty object. Other
  // affaires' documents are carried over, and the new affaire's document is added.
  d.metres = (e.metres.estObjet() ? e.metres : Valeur::objet()).avec(d.affaire, metre);
  d.projets = (e.projets.estObjet() ? e.projets : Valeur::objet()).avec(d.affaire, prix);
  return d;
}

}  // namespace ovrelia

/*
 * Seeds a library's state with a fixed starter catalogue: a table of resources keyed by cle, and a
 * table of ouvrages whose lines point at those keys. The state is an immutable value that each
 * helper returns anew, so it is threaded from call to call. catalogueDeDepart first reuses or
 * creates each resource by normalized designation and prices it only where the library has no
 * price. It then creates, through creerOuvrageCompose, the ouvrages absent by designation, maps
 * their line keys to the ids just settled, and finally makes the library active. The returned
 * counts say what was actually added.
 */
#include "pricing/catalogue_depart.hpp"

#include "pricing/commun.hpp"
#include "pricing/ouvrages.hpp"

#include <set>

namespace ovrelia {

// The table is built once on first call as a function-local static and returned by reference, with
// prices kept as text. Rows no ouvrage line uses, such as the bagged cements and the HA bars, are
// still created and priced.
const std::vector<RessourceModele>& ressourcesDeDepart() {
  static const std::vector<RessourceModele> r = {
      {"ciment45", "Ciment CPJ 45 (tonne)", "materiau", "Liants & Bétons", "t", "95000"},
      {"ciment325", "Ciment CPJ 32.5 (sac 50 kg)", "materiau", "Liants & Bétons", "u", "4500"},
      {"ciment425sac", "Ciment CPJ 42.5 (sac 50 kg)", "materiau", "Liants & Bétons", "u", "4850"},
      {"eau", "Eau de gâchage chantier", "materiau", "Liants & Bétons", "m³", "1500"},
      {"adjuvant", "Hydrofuge / plastifiant béton", "materiau", "Liants & Bétons", "l", "2800"},
      {"sable", "Sable de lagune lavé", "materiau", "Granulats & Terres", "m³", "12000"},
      {"sable_remblai", "Sable de remblai", "materiau", "Granulats & Terres", "m³", "8500"},
      {"gravier515", "Gravier concassé 5/15", "materiau", "Granulats & Terres", "m³", "18000"},
      {"gravier1525", "Gravier concassé 15/25", "materiau", "Granulats & Terres", "m³", "17500"},
      {"laterite", "Latérite sélectionnée pour remblai", "materiau", "Granulats & Terres", "m³", "6500"},
      {"acier_ha", "Acier Haute Adhérence HA (tous diamètres)", "materiau", "Aciers & Coffrages", "kg", "650"},
      {"acier_ha8", "Fer à béton HA 8 (barre 12 m)", "materiau", "Aciers & Coffrages", "u", "3100"},
      {"acier_ha10", "Fer à béton HA 10 (barre 12 m)", "materiau", "Aciers & Coffrages", "u", "4800"},
      {"acier_ha12", "Fer à béton HA 12 (barre 12 m)", "materiau", "Aciers & Coffrages", "u", "6900"},
      {"fil_attache", "Fil de fer recuit d'attache", "materiau", "Aciers & Coffrages", "kg", "1200"},
      {"bois_coffrage", "Bois de coffrage (planche rouge)", "materiau", "Aciers & Coffrages", "m²", "3500"},
      {"contreplaque", "Contreplaqué coffrage 15 mm", "materiau", "Aciers & Coffrages", "m²", "5800"},
      {"pointes", "Pointes de coffrage (paquet)", "materiau", "Aciers & Coffrages", "kg", "1400"},
      {"agglo_creux10", "Agglos creux de 10 cm", "materiau", "Maçonnerie", "u", "250"},
      {"agglo_creux15", "Agglos creux de 15 cm", "materiau", "Maçonnerie", "u", "300"},
      {"agglo_plein15", "Agglos pleins de 15 cm", "materiau", "Maçonnerie", "u", "350"},
      {"agglo_creux20", "Agglos creux de 20 cm", "materiau", "Maçonnerie", "u", "420"},
      {"hourdis16", "Hourdis béton 16 cm", "materiau", "Maçonnerie", "u", "550"},
      {"carreau60", "Carreau grès cérame 60×60", "materiau", "Revêtements & Peinture", "m²", "8500"},
      {"colle_carreau", "Mortier colle carrelage (sac 25 kg)", "materiau", "Revêtements & Peinture", "u", "4500"},
      {"peinture_int", "Peinture acrylique intérieure mate", "materiau", "Revêtements & Peinture", "kg", "1800"},
      {"peinture_ext", "Peinture acrylique façade extérieure", "materiau", "Revêtements & Peinture", "kg", "2400"},
      {"enduit_lissage", "Enduit de lissage intérieur (sac 25 kg)", "materiau", "Revêtements & Peinture", "u", "6500"},
      {"pvc100", "Tuyau PVC évacuation Ø100 (barre 4 m)", "materiau", "Plomberie & Électricité", "ml", "2200"},
      {"cable_3g25", "Câble électrique cuivre 3G2,5 mm²", "materiau", "Plomberie & Électricité", "ml", "1150"},
      {"gaine_icd", "Gaine électrique ICD Ø20", "materiau", "Plomberie & Électricité", "ml", "250"},
      {"chef_equipe", "Chef d'équipe gros œuvre", "main_oeuvre", "Main-d'œuvre", "h", "3500"},
      {"macon", "Maçon qualifié", "main_oeuvre", "Main-d'œuvre", "h", "2500"},
      {"ferrailleur", "Ferrailleur qualifié", "main_oeuvre", "Main-d'œuvre", "h", "2500"},
      {"coffreur", "Coffreur boiseur", "main_oeuvre", "Main-d'œuvre", "h", "2300"},
      {"carreleur", "Carreleur qualifié", "main_oeuvre", "Main-d'œuvre", "h", "2600"},
      {"peintre", "Peintre bâtiment", "main_oeuvre", "Main-d'œuvre", "h", "2200"},
      {"manoeuvre", "Manœuvre chantier", "main_oeuvre", "Main-d'œuvre", "h", "1200"},
      {"betonniere", "Bétonnière 350 L", "materiel", "Matériel & Engins", "h", "3000"},
      {"vibreur", "Aiguille vibrante béton", "materiel", "Matériel & Engins", "h", "1800"},
      {"pelle", "Pelle hydraulique avec conducteur", "materiel", "Matériel & Engins", "h", "45000"},
      {"compacteur", "Compacteur à plaque vibrante", "materiel", "Matériel & Engins", "h", "5000"},
      {"camion_benne", "Camion benne 16 m³ avec chauffeur", "materiel", "Matériel & Engins", "h", "28000"},
      {"st_etancheite", "Sous-traitance étanchéité multicouche", "sous_traitance", "Sous-traitance", "m²", "14500"},
      {"st_menuiserie_alu", "Sous-traitance menuiserie aluminium vitrée", "sous_traitance", "Sous-traitance", "m²",
       "68000"},
  };
  return r;
}

// Each line is {resource key, quantity per unit of ouvrage, loss}. Every key here names a row of
// ressourcesDeDepart, and every labour and plant line leaves its loss empty while every material
// line gives one.
const std::vector<OuvrageModele>& ouvragesDeDepart() {
  static const std::vector<OuvrageModele> o = {
      {"decapage", "Décapage de terre végétale sur 20 cm", "m²", {{"pelle", "0.012", ""}, {"manoeuvre", "0.05", ""}}},
      {"fouille", "Fouille en rigole en terrain ordinaire", "m³", {{"pelle", "0.06", ""}, {"manoeuvre", "0.8", ""}}},
      {"remblai",
       "Remblai en latérite compactée par couches",
       "m³",
       {{"laterite", "1.25", "10"}, {"manoeuvre", "1.2", ""}, {"compacteur", "0.25", ""}}},
      {"proprete",
       "Béton de propreté dosé à 150 kg/m³",
       "m³",
       {{"ciment45", "0.15", "5"},
        {"sable", "0.45", "10"},
        {"gravier515", "0.85", "10"},
        {"manoeuvre", "4", ""},
        {"betonniere", "1", ""}}},
      {"semelles",
       "Béton armé pour semelles et fondations, dosé à 350 kg/m³",
       "m³",
       {{"ciment45", "0.35", "5"},
        {"sable", "0.4", "10"},
        {"gravier515", "0.8", "10"},
        {"acier_ha", "85", "8"},
        {"bois_coffrage", "3.5", "15"},
        {"macon", "6", ""},
        {"ferrailleur", "5", ""},
        {"manoeuvre", "8", ""},
        {"betonniere", "1.5", ""},
        {"vibreur", "1", ""}}},
      {"poteaux",
       "Béton armé pour poteaux, poutres et chaînages, dosé à 350 kg/m³",
       "m³",
       {{"ciment45", "0.35", "5"},
        {"sable", "0.4", "10"},
        {"gravier515", "0.8", "10"},
        {"acier_ha", "115", "8"},
        {"bois_coffrage", "9.5", "15"},
        {"coffreur", "6", ""},
        {"macon", "8", ""},
        {"ferrailleur", "7", ""},
        {"manoeuvre", "10", ""},
        {"betonniere", "1.5", ""},
        {"vibreur", "1", ""}}},
      {"agglos_creux15",
       "Maçonnerie en agglos creux de 15 cm hourdés au mortier",
       "m²",
       {{"agglo_creux15", "10", "5"},
        {"ciment45", "0.012", "5"},
        {"sable", "0.04", "10"},
        {"macon", "0.9", ""},
        {"manoeuvre", "0.9", ""}}},
      {"agglos_pleins15",
       "Maçonnerie en agglos pleins de 15 cm pour soubassement",
       "m²",
       {{"agglo_plein15", "10", "5"},
        {"ciment45", "0.013", "5"},
        {"sable", "0.045", "10"},
        {"macon", "1", ""},
        {"manoeuvre", "1", ""}}},
      {"agglos_creux20",
       "Maçonnerie en agglos creux de 20 cm",
       "m²",
       {{"agglo_creux20", "10", "5"},
        {"ciment45", "0.015", "5"},
        {"sable", "0.05", "10"},
        {"macon", "1.1", ""},
        {"manoeuvre", "1.1", ""}}},
      {"enduit",
       "Enduit au mortier de ciment, deux couches (ép. 2 cm)",
       "m²",
       {{"ciment45", "0.009", "5"}, {"sable", "0.025", "10"}, {"macon", "0.45", ""}, {"manoeuvre", "0.3", ""}}},
      {"chape",
       "Chape ciment lissée épaisseur 4 cm",
       "m²",
       {{"ciment45", "0.016", "5"}, {"sable", "0.045", "10"}, {"macon", "0.5", ""}, {"manoeuvre", "0.4", ""}}},
      {"carrelage",
       "Revêtement sol en carreaux grès cérame 60×60 posés collés",
       "m²",
       {{"carreau60", "1", "8"}, {"colle_carreau", "0.22", "5"}, {"carreleur", "0.8", ""}, {"manoeuvre", "0.5", ""}}},
      {"peinture",
       "Peinture acrylique intérieure en deux couches sur enduit",
       "m²",
       {{"peinture_int", "0.35", "5"}, {"enduit_lissage", "0.06", "5"}, {"peintre", "0.45", ""}}},
  };
  return o;
}

// The state passes through each step in turn. creerOuvrage sets designation and unit, then each
// line is added and filled on the state the previous step returned, so the lines keep the table's
// order; the ouvrage's own cle is not stored.
Creee creerOuvrageCompose(const Valeur& etat, const GenerateurId& nouvelId, const OuvrageModele& modele,
                          const std::map<std::string, std::string, std::less<>>& ressources) {
  Creee c = creerOuvrage(etat, nouvelId,
                         Valeur::objet({{"designation", Valeur(modele.designation)}, {"unite", Valeur(modele.unite)}}));
  for (const LigneModele& l : modele.lignes) {
    auto ligne = ajouterLigne(c.etat, c.id, nouvelId);
    auto r = ressources.find(l.cle);
    // A key missing from `ressources` leaves the line with a null ressourceId rather than failing.
    // Quantity and loss go in as the table's text, an empty loss included.
    c.etat = modifierLigne(ligne->etat, c.id, ligne->id,
                           Valeur::objet({{"ressourceId", r == ressources.end() ? Valeur() : Valeur(r->second)},
                                          {"quantite", Valeur(l.quantite)},
                                          {"perte", Valeur(l.perte)}}));
  }
  return c;
}

AjoutCatalogue catalogueDeDepart(const Valeur& etat, std::string_view bibliotheque, const GenerateurId& nouvelId,
                                 std::string_view horodatage) {
  AjoutCatalogue a{etat};
  // An unknown library gets `etat` back untouched, with every count at zero and the active library
  // not set.
  if (!etat["bibliotheques"].contient(bibliotheque)) return a;
  std::map<std::string, std::string, std::less<>> parDesignation;
  // When two existing resources share a normalized designation, emplace keeps the first one
  // visited, and table rows reuse that id.
  etat["ressources"].pourChaqueMembre([&](const std::string& id, const Valeur& r) {
    parDesignation.emplace(designationNormalisee(texteDe(r, "designation")), id);
  });
  std::map<std::string, std::string, std::less<>> parCle;
  for (const RessourceModele& m : ressourcesDeDepart()) {
    std::string id;
    // Suppose the state already holds "Sable de lagune lavé" without famille and already priced in
    // this library. It keeps its id and gains famille "Granulats & Terres", a.ressources and
    // a.prix stay unchanged, and parCle["sable"] points the ouvrage lines at it.
    auto trouvee = parDesignation.find(designationNormalisee(m.designation));
    if (trouvee != parDesignation.end()) {
      id = trouvee->second;
      // Only a missing famille is filled; designation, nature, unit and an existing famille stay
      // as they are.
      if (!a.etat["ressources"][id].contient("famille")) {
        a.etat = modifierRessource(a.etat, id, Valeur::objet({{"famille", Valeur(m.famille)}}));
      }
    } else {
      Creee c = ajouterRessource(a.etat, nouvelId,
                                 Valeur::objet({{"designation", Valeur(m.designation)},
                                                {"nature", Valeur(m.nature)},
                                                {"famille", Valeur(m.famille)},
                                                {"unite", Valeur(m.unite)}}));
      a.etat = c.etat;
      id = c.id;
      // The new resource is recorded at once, so a later table row with the same normalized
      // designation reuses it instead of creating a second one.
      parDesignation.emplace(designationNormalisee(m.designation), id);
      ++a.ressources;
    }
    // Each row gets its key mapped whether the resource was reused or created, so ouvrage lines
    // resolve to either.
    parCle.emplace(m.cle, id);
    // A price the library already holds for this resource is never replaced; fixerPrix gets the
    // table price, horodatage and the kind "reference".
    if (!a.etat["bibliotheques"][bibliotheque]["prix"].contient(id)) {
      // The earlier state is kept for comparison, since fixerPrix may hand the state back
      // unchanged and only a real change is counted.
      Valeur avant = a.etat;
      a.etat = fixerPrix(a.etat, bibliotheque, id, m.prix, horodatage, "reference");
      if (!a.etat.memeValeur(avant)) ++a.prix;  // none in a read-only library
    }
  }
  std::set<std::string> ouvragesExistants;
  // Ouvrages are matched by normalized designation alone, so an existing one with that name but
  // other lines or another unit is neither changed nor recreated.
  a.etat["ouvrages"].pourChaqueMembre([&](const std::string&, const Valeur& o) {
    ouvragesExistants.insert(designationNormalisee(texteDe(o, "designation")));
  });
  for (const OuvrageModele& m : ouvragesDeDepart()) {
    // insert also records each table ouvrage, so a designation listed twice in the table would be
    // created once.
    if (!ouvragesExistants.insert(designationNormalisee(m.designation)).second) continue;
    a.etat = creerOuvrageCompose(a.etat, nouvelId, m, parCle).etat;
    ++a.ouvrages;
  }
  // The library becomes active even when nothing was added, for example when seeding an already
  // complete library.
  a.etat = a.etat.avec("bibliothequeActive", Valeur(bibliotheque));
  return a;
}

}  // namespace ovrelia

/*
 * Holds a fixed catalogue of project templates and builds a take-off document from one of them.
 * Each template has a key, a name, a description, a numbering scheme ("entiers" or "centaines"),
 * an installation lot, its own lots (some with sub-lots) and a final flag. The catalogue is built
 * once and looked up by key. construireModele puts the installation lot first, then each chosen
 * lot and its sub-lots. Each lot gets a fresh id from the caller's generator and a code that is
 * either explicit or derived from its position.
 */
#include "takeoff/catalogue.hpp"

#include <stdexcept>

namespace ovrelia {
namespace {

using L = LotDeModele;

// These sub-lots have empty codes, so construireModele numbers them under their parent, for
// example "2.1" to "2.6".
std::vector<L> sousLotsGrosOeuvre() {
  return {{"fondations", "Fondations", "", {}}, {"elevations", "Élévations", "", {}},
          {"planchers", "Planchers", "", {}},   {"escaliers", "Escaliers", "", {}},
          {"maconnerie", "Maçonnerie", "", {}}, {"enduits", "Enduits", "", {}}};
}

// Returned by value and called twice, once for "batiment" and once as the base of
// "rehabilitation", so each template owns its own copy.
std::vector<L> lotsBatiment() {
  return {{"assainissementVrd", "Assainissement et VRD", "", {}},
          {"grosOeuvre", "Terrassement, gros œuvre, maçonnerie", "", sousLotsGrosOeuvre()},
          {"etancheite", "Étanchéité", "", {}},
          {"charpenteCouverture", "Charpente, couverture", "", {}},
          {"menuiserieAlu", "Menuiserie aluminium", "", {}},
          {"menuiserieBois", "Menuiserie bois", "", {}},
          {"ferronnerie", "Ferronnerie, serrurerie", "", {}},
          {"fauxPlafonds", "Faux plafonds", "", {}},
          {"revetementsDurs", "Revêtements durs : carrelage, faïence", "", {}},
          {"peinture", "Peinture", "", {}},
          {"plomberie", "Plomberie sanitaire", "", {}},
          {"electricite", "Électricité courants forts et faibles", "", {}},
          {"climatisation", "Climatisation, ventilation", "", {}},
          {"amenagementsExterieurs", "Aménagements extérieurs, espaces verts", "", {}},
          {"cloture", "Clôture", "", {}}};
}

std::vector<Modele> construireCatalogue() {
  // Three installation lots shared by several templates. Their empty code makes construireModele
  // use numero(…, 0), which gives "0" or "000".
  const L installation{"installation", "Installation de chantier", "", {}};
  const L installationGeneralites{"installationGeneralites", "Installation de chantier et généralités", "", {}};
  const L installationEtudes{"installationEtudes", "Installation de chantier et études", "", {}};

  std::vector<L> rehabilitation = lotsBatiment();
  // The demolition lot goes in front, so it becomes lot 1 and every building lot after it shifts
  // up by one number.
  rehabilitation.insert(rehabilitation.begin(), L{"demolitionsDeposes", "Démolitions et déposes", "", {}});

  // Only "route" and "hydroAgricole" use "centaines". "ouvrageArt" and "hydroAgricole" give every
  // lot an explicit code, so position numbering never applies to them. Template order here is the
  // order catalogueDesModeles returns.
  return {
      {"batiment", "Bâtiment", "Logements, bureaux, écoles : de l'installation à la clôture", "entiers",
       installationGeneralites, lotsBatiment(), true},
      {"route",
       "Route et voirie",
       "Séries 000 à 800 : emprises, terrassements, chaussée, ouvrages",
       "centaines",
       installation,
       {{"degagementEmprises", "Dégagement des emprises", "", {}},
        {"terrassementsGeneraux", "Terrassements généraux", "", {}},
        {"chaussee", "Chaussée", "", {}},
        {"assainissementDrainage", "Assainissement et drainage", "", {}},
        {"ouvragesArt", "Ouvrages d'art", "", {}},
        {"signalisation", "Signalisation et équipements de sécurité", "", {}},
        {"environnement", "Protection de l'environnement", "", {}},
        {"travauxConnexes", "Travaux connexes", "", {}}},
       true},
      {"assainissement",
       "Assainissement et drainage",
       "Eaux usées et pluviales : canalisations, regards, caniveaux",
       "entiers",
       installation,
       {{"terrassementsTranchees", "Terrassements et tranchées", "", {}},
        {"canalisations", "Canalisations et collecteurs", "", {}},
        {"regards", "Regards, avaloirs et ouvrages annexes", "", {}},
        {"caniveauxDalots", "Caniveaux et dalots", "", {}},
        {"stationsPompage", "Stations de pompage et de relevage", "", {}},
        {"branchements", "Branchements", "", {}},
        {"essaisInspection", "Essais et inspection télévisée", "", {}},
        {"refectionChaussees", "Réfection des chaussées et trottoirs", "", {}}},
       true},
      {"techniques",
       "Lots techniques",
       "Plomberie, électricité, courants faibles, climatisation, incendie",
       "entiers",
       installation,
       {{"plomberie",
         "Plomberie sanitaire",
         "",
         {{"alimentationEau", "Alimentation eau froide et chaude", "", {}},
          {"evacuations", "Évacuations", "", {}},
          {"appareilsSanitaires", "Appareils sanitaires", "", {}},
          {"eauChaude", "Production d'eau chaude", "", {}}}},
        {"electriciteCourantsForts",
         "Électricité courants forts",
         "",
         {{"branchementComptage", "Branchement et comptage", "", {}},
          {"tableaux", "Tableaux électriques", "", {}},
          {"distribution", "Distribution", "", {}},
          {"appareillage", "Appareillage", "", {}},
          {"eclairage", "Éclairage", "", {}},
          {"priseTerre", "Prise de terre", "", {}}}},
        {"courantsFaibles",
         "Courants faibles et télécom",
         "",
         {{"fournitures", "Fournitures", "", {}},
          {"mainOeuvre", "Main-d'œuvre", "", {}},
          {"genieCivil", "Génie civil", "", {}},
          {"cablage", "Câblage", "", {}},
          {"raccordement", "Raccordement", "", {}},
          {"miseEnService", "Essais et mise en service", "", {}}}},
        {"climatisation",
         "Climatisation, ventilation",
         "",
         {{"equipements", "Équipements", "", {}},
          {"reseauxFrigorifiques", "Réseaux frigorifiques", "", {}},
          {"gaines", "Gaines et diffusion", "", {}},
          {"regulation", "Régulation", "", {}},
          {"miseEnService", "Essais et mise en service", "", {}}}},
        {"incendie",
         "Protection incendie",
         "",
         {{"detection", "Détection", "", {}},
          {"extinction", "Extinction", "", {}},
          {"desenfumage", "Désenfumage", "", {}}}}},
       true},
      {"vide", "Projet vide", "Seulement le lot d'installation de chantier", "entiers", installation, {}, true},
      {"metallique",
       "Bâtiment à ossature métallique",
       "Hangars, entrepôts, ateliers : charpente, couverture et bardage",
       "entiers",
       installationGeneralites,
       {{"terrassementsVrd", "Terrassements et VRD", "", {}},
        {"fondationsDallage", "Fondations, gros œuvre, dallage industriel, réseaux sous dallage", "", {}},
        {"charpenteMetallique", "Charpente métallique", "", {}},
        {"couvertureBardage", "Couverture et bardage", "", {}},
        {"menuiseriesIndustrielles", "Menuiseries, portes et portails industriels", "", {}},
        {"electricite", "Électricité courants forts et faibles", "", {}},
        {"plomberieIncendie", "Plomberie, protection incendie", "", {}},
        {"peintureAnticorrosion", "Peinture, protection anticorrosion", "", {}}},
       false},
      {"ouvrageArt",
       "Ouvrage d'art",
       "Ponts, échangeurs : familles A à K, fondations profondes, bétons, précontrainte",
       "entiers",
       L{"installation", "Installation de chantier", "A", {}},
       {{"travauxPreparatoires", "Travaux préparatoires", "B", {}},
        {"genieCivilReseaux", "Génie civil des réseaux", "C", {}},
        {"terrassementsGeneraux", "Terrassements généraux", "D", {}},
        {"prixGenerauxOa", "Prix généraux de l'ouvrage d'art", "E1", {}},
        {"terrassementsOuvrage", "Terrassements de l'ouvrage", "E2", {}},
        {"ouvragesProvisoires", "Ouvrages provisoires", "E3", {}},
        {"fondationsProfondes", "Fondations profondes", "E4", {}},
        {"coffrages", "Coffrages", "E5", {}},
        {"betons", "Bétons", "E6", {}},
        {"armaturesPrecontrainte", "Armatures passives et précontrainte", "E7", {}},
        {"equipementsSuperstructures", "Équipements et superstructures", "E8", {}},
        {"assainissementDrainage", "Assainissement et drainage", "F", {}},
        {"chaussee", "Chaussée", "G", {}},
        {"signalisation", "Signalisation et équipements de sécurité", "H", {}},
        {"revetementsMobilier", "Revêtements, mobilier urbain, plantations", "I", {}},
        {"eclairagePublic", "Éclairage public", "J", {}},
        {"environnement", "Protection de l'environnement", "K", {}}},
       false},
      {"eauPotable",
       "Adduction d'eau potable",
       "Forages, château d'eau, réseau de distribution, branchements",
       "entiers",
       installationEtudes,
       {{"forages", "Forages : foration, équipement, essais de pompage", "", {}},
        {"pompageEnergie", "Équipement de pompage et énergie", "", {}},
        {"conduiteAdduction", "Conduite d'adduction", "", {}},
        {"reservoir", "Réservoir ou château d'eau", "", {}},
        {"reseauDistribution", "Réseau de distribution", "", {}},
        {"branchementsBornes", "Branchements et bornes-fontaines", "", {}},
        {"essaisDesinfection", "Essais, désinfection, mise en service", "", {}}},
       false},
      {"electrification",
       "Réseaux électriques",
       "Électrification : réseaux HTA et BT, postes, branchements",
       "entiers",
       installationEtudes,
       {{"reseauHta", "Réseau HTA", "", {}},
        {"postesHtaBt", "Postes de transformation HTA/BT", "", {}},
        {"reseauBt", "Réseau BT", "", {}},
        {"branchementComptage", "Branchement et comptage", "", {}},
        {"eclairagePublic", "Éclairage public", "", {}},
        {"miseEnService", "Essais et mise en service", "", {}}},
       false},
      {"hydroAgricole",
       "Aménagement hydro-agricole",
       "Périmètres irrigués, petits barrages : séries 100 à 700",
       "centaines",
       L{"generalitesHydro", "Généralités : installation, dossiers d'exécution, récolement, repli", "100", {}},
       {{"terrassementsGeneraux", "Terrassements généraux", "200", {}},
        {"ouvragesBetonMaconnerie", "Ouvrages en pierre, béton et maçonnerie", "300", {}},
        {"busesTuyauterie", "Buses et tuyauterie", "400", {}},
        {"ouvragesBois", "Ouvrages en bois", "500", {}},
        {"accessoiresVannes", "Accessoires métalliques, vannes", "600", {}},
        {"pistesAcces", "Pistes d'accès", "700", {}}},
       false},
      {"rehabilitation", "Réhabilitation de bâtiment", "Lots du bâtiment, précédés des démolitions et déposes",
       "entiers", installationGeneralites, rehabilitation, false},
  };
}

// For "centaines" the position is multiplied by 100 and left-padded with zeros to three digits: 0
// gives "000", 3 gives "300", 12 gives "1200" with no padding. Any other scheme gives the bare
// position.
std::string numero(const std::string& numerotation, int position) {
  if (numerotation == "centaines") {
    std::string s = std::to_string(position * 100);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
  }
  return std::to_string(position);
}

}  // namespace

// A function-local static: built on the first call, with initialisation that C++ makes
// thread-safe. It lives for the rest of the program, so pointers returned by modeleDe stay valid.
const std::vector<Modele>& catalogueDesModeles() {
  static const std::vector<Modele> catalogue = construireCatalogue();
  return catalogue;
}

// A linear search over the catalogue's templates. Returns nullptr when no key matches.
const Modele* modeleDe(std::string_view cle) {
  for (const Modele& m : catalogueDesModeles()) {
    if (m.cle == cle) return &m;
  }
  return nullptr;
}

// Throws std::invalid_argument for a key that is not in the catalogue, before anything is built.
Valeur construireModele(std::string_view cle, const std::vector<std::string>& corps, const TraductionLot& traduction,
                        const GenerateurId& nouvelId) {
  const Modele* modele = modeleDe(cle);
  if (!modele) throw std::invalid_argument("modèle inconnu : " + std::string(cle));
  // A lot's name is the translation when a translator is set and has one for the lot's key.
  // Otherwise it is the catalogue's name.
  auto nom = [&](const LotDeModele& l) { return (traduction ? traduction(l.cle) : std::nullopt).value_or(l.nom); };

  std::vector<const LotDeModele*> lots;
  for (const LotDeModele& l : modele->lots) {
    // Only "techniques" filters its lots by `corps`; every other template keeps all of its lots.
    // Chosen lots keep catalogue order whatever the order of `corps`, and a key repeated in
    // `corps` still picks its lot once.
    bool choisi = modele->cle != "techniques" || std::find(corps.begin(), corps.end(), l.cle) != corps.end();
    if (choisi) lots.push_back(&l);
  }

  Valeur m = metreVide();
  // The installation lot is inserted first, with `installation` set to true, and passed position
  // 0.
  std::string code = modele->installation.code.empty() ? numero(modele->numerotation, 0) : modele->installation.code;
  m = inserer(m,
              nouveauLot(nouvelId(), kRacine,
                         Valeur::objet({{"code", Valeur(code)},
                                        {"designation", Valeur(nom(modele->installation))},
                                        {"installation", Valeur(true)}})),
              0);
  // p starts at 1 because the installation took 0. Codes count only the chosen lots: a
  // "techniques" take-off with plomberie and incendie numbers them 1 and 2.
  for (std::size_t p = 1; p <= lots.size(); ++p) {
    const LotDeModele& lot = *lots[p - 1];
    // An explicit catalogue code such as "B" or "200" wins over the computed number.
    std::string codeLot = lot.code.empty() ? numero(modele->numerotation, static_cast<int>(p)) : lot.code;
    // The id is kept because the lot's sub-lots are inserted with it as their parent.
    std::string id = nouvelId();
    m = inserer(
        m, nouveauLot(id, kRacine, Valeur::objet({{"code", Valeur(codeLot)}, {"designation", Valeur(nom(lot))}})), p);
    // Sub-lot codes append their 1-based rank to the parent's code. For "batiment", grosOeuvre is
    // the second lot, so its sub-lots become "2.1" to "2.6". These codes never take a catalogue
    // code of their own.
    for (std::size_t s = 0; s < lot.sousLots.size(); ++s) {
      const LotDeModele& sous = lot.sousLots[s];
      m = inserer(m,
                  nouveauLot(nouvelId(), id,
                             Valeur::objet({{"code", Valeur(codeLot + "." + std::to_string(s + 1))},
                                            {"designation", Valeur(nom(sous))}})),
                  s);
    }
  }
  return m;
}

}  // namespace ovrelia

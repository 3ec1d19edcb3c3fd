/*
 * Owns the workspace's stores and every change made to them. The constructor registers each named
 * store with its defaults and merge rule, and loads each one from storage. It also wraps the
 * storage so that pending writes are flushed through ecrireEnAttente. The take-off and pricing
 * stores hold one document per affaire, each with an in-memory undo/redo Historique; the resource
 * record has one such history of its own. Other stores change through plain merges or
 * replacements. Deleting an affaire clears its tabs, documents, resource assignments, versions and
 * registry entry.
 */
#include "workspace/espace.hpp"
#include "core/messages.hpp"

#include "pricing/ressources.hpp"
#include "takeoff/metre.hpp"
#include "workspace/magasins.hpp"
#include "workspace/parametres.hpp"
#include "workspace/registre.hpp"

#include <stdexcept>

namespace ovrelia {

Valeur prixParDefaut() {
  return Valeur::objet({{"k", Valeur::objet()},
                        {"kParNature", Valeur::objet()},
                        {"beneficeLots", Valeur::objet()},
                        {"postes", Valeur::objet()}});
}

Valeur ressourcesParDefaut() {
  return Valeur::objet({{"ressources", Valeur::objet()},
                        {"ordreRessources", Valeur::tableau()},
                        {"bibliotheques", Valeur::objet()},
                        {"ordreBibliotheques", Valeur::tableau()},
                        {"ouvrages", Valeur::objet()},
                        {"ordreOuvrages", Valeur::tableau()},
                        {"bibliothequeActive", Valeur()},
                        {"affectations", Valeur::objet()},
                        {"surcharges", Valeur::objet()}});
}

// Without an id generator or a clock no library can be made, so the bare defaults are returned.
// Otherwise the new library takes the year, the first four characters of the clock, as its period
// and becomes the active library.
Valeur ressourcesPremierDemarrage(const Ports& ports) {
  if (!ports.nouvelId || !ports.maintenant) return ressourcesParDefaut();
  Creee c = creerBibliotheque(ressourcesParDefaut(), ports.nouvelId,
                              Valeur::objet({{"nom", Valeur(ports.nomBibliothequeParDefaut)},
                                             {"periode", Valeur(ports.maintenant().substr(0, 4))}}));
  return c.etat.avec("bibliothequeActive", Valeur(c.id));
}

// The settings an affaire's progress statements start from when none are stored. The rates are
// kept as texts.
Valeur situationsParDefaut() {
  return Valeur::objet(
      {{"reglages",
        Valeur::objet({{"avance", Valeur("0")}, {"tauxRemboursement", Valeur("0")}, {"tauxRetenue", Valeur("5")}})},
       {"situations", Valeur::tableau()}});
}

namespace {

// Every stored pricing record is laid over a fresh default record, so that
// members missing from an older release get their default values.
Valeur fusionPrix(const Valeur& stocke, const Valeur& defauts) {
  // Anything that is not an object holding a projets object falls back entirely to the defaults.
  if (!stocke.estObjet() || !stocke["projets"].estObjet()) return defauts;
  std::vector<Membre> projets;
  stocke["projets"].pourChaqueMembre([&](const std::string& id, const Valeur& record) {
    Valeur r = prixParDefaut();
    // Each stored member replaces the default of the same name, so the defaults only fill gaps.
    record.pourChaqueMembre([&](const std::string& nom, const Valeur& v) { r = r.avec(nom, v); });
    projets.emplace_back(id, r);
  });
  return Valeur::objet({{"projets", Valeur::objet(std::move(projets))}});
}

Valeur fusionOnglets(const Valeur& stocke, const Valeur& defauts) {
  // Only tabs that are objects with a text id and titre are kept; malformed entries are dropped
  // rather than repaired.
  if (!stocke.estObjet() || !stocke["onglets"].estTableau()) return defauts;
  std::vector<Valeur> gardes;
  for (const Valeur& o : stocke["onglets"].elements()) {
    if (o.estObjet() && o["id"].estTexte() && o["titre"].estTexte()) gardes.push_back(o);
  }
  return Valeur::objet({{"onglets", Valeur::tableau(std::move(gardes))}});
}

Valeur unChamp(const char* nom, Valeur v) { return Valeur::objet({{nom, std::move(v)}}); }

}  // namespace

// Store names in the order listeDesMagasins gives, computed once. Loading and flushing both
// iterate in this order, and each name must resolve through magasin(), or the call throws.
const std::vector<std::string>& Espace::nomsDesMagasins() {
  static const std::vector<std::string> noms = [] {
    std::vector<std::string> out;
    for (const DescriptionMagasin& m : listeDesMagasins()) out.emplace_back(m.nom);
    return out;
  }();
  return noms;
}

// The stores receive portsMagasins_, a copy that keeps the storage given to the constructor.
// ports_.stockage is then redirected to an ordered wrapper whose callback flushes pending writes.
Espace::Espace(Ports ports) : portsMagasins_(ports), ports_(std::move(ports)) {
  if (ports_.stockage) {
    ordonne_ = std::make_unique<StockageOrdonne>(*ports_.stockage, [this] { ecrireEnAttente(); });
    ports_.stockage = ordonne_.get();
  }
  // Each name passed here must have a description, because its key is read through the returned
  // pointer.
  auto cle = [](const char* nom) { return descriptionMagasin(nom)->cle; };
  auto ajouter = [&](const char* nom, Valeur defauts, RegleFusion fusion) {
    magasins_.emplace(nom, std::make_unique<Magasin>(cle(nom), std::move(defauts), std::move(fusion), portsMagasins_));
  };
  ajouter("affaires", registreVide(), fusionRegistre);
  // The default resource record already holds the first-start library, so an empty storage starts
  // with one.
  ajouter("ressources", unChamp("etat", ressourcesPremierDemarrage(ports_)), fusionParDefaut);
  ajouter("situations", unChamp("parAffaire", Valeur::objet()), fusionParDefaut);
  ajouter("couts", unChamp("couts", Valeur::objet()), fusionParDefaut);
  ajouter("versions", unChamp("versions", Valeur::objet()), fusionParDefaut);
  ajouter("parametres", parametresParDefaut(), fusionParametres);
  ajouter("modeles", unChamp("modeles", Valeur::tableau()), fusionParDefaut);
  ajouter("onglets", unChamp("onglets", Valeur::tableau()), fusionOnglets);

  // The take-off and pricing stores sit outside magasins_. They also carry their field name and a
  // per-affaire default, which document() uses for an affaire with nothing stored.
  metre_.magasin =
      std::make_unique<Magasin>(cle("metre"), unChamp("metres", Valeur::objet()), fusionParDefaut, portsMagasins_);
  metre_.champ = "metres";
  metre_.parDefaut = metreVide;
  prix_.magasin =
      std::make_unique<Magasin>(cle("prix"), unChamp("projets", Valeur::objet()), fusionPrix, portsMagasins_);
  prix_.champ = "projets";
  prix_.parDefaut = prixParDefaut;

  for (const std::string& nom : nomsDesMagasins()) {
    bool stocke = magasin(nom).charger();
    // The first-start library is kept from this start on: left unwritten,
    // every start before the first change would make another one.
    if (nom == "ressources" && !stocke && ports_.stockage && ports_.stockage->disponible()) magasin(nom).ecrire();
  }
}

Magasin& Espace::magasin(std::string_view nom) {
  if (nom == "metre") return *metre_.magasin;
  if (nom == "prix") return *prix_.magasin;
  auto it = magasins_.find(nom);
  if (it == magasins_.end()) throw std::invalid_argument("magasin inconnu : " + std::string(nom));
  return *it->second;
}

bool Espace::ecrireEnAttente() {
  bool reussi = true;
  // Every store is flushed even after a failure, because the call comes before &&. The result is
  // true only if all the flushes succeeded.
  for (const std::string& nom : nomsDesMagasins()) reussi = magasin(nom).ecrireSiEnAttente() && reussi;
  return reussi;
}

// Deletes the listed affaires once per storage. A marker under kClePurge records that the deletion
// has run, and its presence skips it.
void Espace::purgerUneFois() {
  static const char* const kAffairesPurgees[] = {
      "7d1b3c2e-5a8f-4c1e-9b2d-1f3a4c5e6d70", "2a6c8e0f-1b3d-4f5a-8c7e-9d0b1a2c3e41",
      "9f4e2d1c-3b5a-4e7f-8a9c-0d1e2f3a4b52", "4c7a9e1b-2d3f-4a5c-9e8b-7f6a5d4c3b63"};
  // With no storage available nothing is deleted and no marker is written, so the purge runs on a
  // later call.
  if (!ports_.stockage || !ports_.stockage->disponible()) return;
  if (ports_.stockage->lire(kClePurge)) return;
  for (const char* id : kAffairesPurgees) supprimerAffaire(id);
  // Written after the stores' deletions (ports_ orders them); a failure here is ignored.
  ports_.stockage->ecrire(kClePurge, ports_.maintenant());
}

// --- Registry ---------------------------------------------------------------

std::string Espace::creerAffaire(const Valeur& champs) {
  // Registry changes replace the whole affaires record with the result computed from the current
  // registry.
  Creation c = ovrelia::creerAffaire(registre(), champs, ports_.nouvelId(), ports_.maintenant());
  magasin("affaires").remplacer(c.registre);
  return c.id;
}

void Espace::modifierAffaire(std::string_view id, const Valeur& champs) {
  magasin("affaires").remplacer(ovrelia::modifierAffaire(registre(), id, champs, ports_.maintenant()));
}

void Espace::changerStatut(std::string_view id, std::string_view statut) {
  magasin("affaires").remplacer(ovrelia::changerStatut(registre(), id, statut, ports_.maintenant()));
}

void Espace::toucher(std::string_view id) {
  magasin("affaires").remplacer(toucherAffaire(registre(), id, ports_.maintenant()));
}

void Espace::exigerModifiable() const {
  if (lectureSeule_) throw DonneeInvalide("espace.lectureSeule", {});
}

// False in read-only mode or when the registry marks the affaire as not modifiable; apply, undo
// and redo all refuse in that case.
bool Espace::estModifiable(std::string_view id) { return !lectureSeule_ && ovrelia::estModifiable(registre(), id); }

// Clears the affaire's tabs first, then its take-off and pricing documents and histories, then its
// resource assignments and overrides and its versions. Its registry entry is removed last.
void Espace::supprimerAffaire(std::string_view id) {
  Magasin& onglets = magasin("onglets");
  Valeur liste = onglets.etat()["onglets"];
  // Walking backwards means a removal never shifts the indices still to visit, so every tab with
  // that id is removed.
  for (std::size_t i = liste.elements().size(); i-- > 0;) {
    if (texteDe(liste.elements()[i], "id") == id) liste = liste.retire(i);
  }
  onglets.fusionner(unChamp("onglets", liste));

  for (MagasinAffaires* m : {&metre_, &prix_}) {
    m->historiques.erase(std::string(id));
    const Valeur& etat = m->magasin->etat();
    m->magasin->remplacer(etat.avec(m->champ, etat[m->champ].sans(id)));
  }

  Magasin& ressources = magasin("ressources");
  Valeur etat = ressources.etat()["etat"];
  for (const char* champ : {"affectations", "surcharges"}) {
    // Only fields that are objects are changed; any other value is left as it is.
    if (etat[champ].estObjet()) etat = etat.avec(champ, etat[champ].sans(id));
  }
  ressources.fusionner(unChamp("etat", etat));

  supprimerVersions(id);
  magasin("affaires").remplacer(retirerAffaire(registre(), id));
}

// --- Per-affaire documents with history -------------------------------------

Espace::MagasinAffaires& Espace::parAffaire(std::string_view nom) {
  if (nom == "metre") return metre_;
  if (nom == "prix") return prix_;
  throw std::invalid_argument("magasin sans historique par affaire : " + std::string(nom));
}

const Espace::MagasinAffaires* Espace::parAffaire(std::string_view nom) const {
  if (nom == "metre") return &metre_;
  if (nom == "prix") return &prix_;
  return nullptr;
}

Valeur Espace::document(std::string_view nom, std::string_view affaire) {
  MagasinAffaires& m = parAffaire(nom);
  const Valeur* doc = m.magasin->etat()[m.champ].trouver(affaire);
  // An affaire with no stored document gets the store's default, which is written only when a
  // change is applied.
  return doc ? *doc : m.parDefaut();
}

void Espace::fixerDocument(MagasinAffaires& m, std::string_view affaire, const Valeur& doc) {
  const Valeur& etat = m.magasin->etat();
  m.magasin->remplacer(etat.avec(m.champ, etat[m.champ].avec(affaire, doc)));
}

const Historique* Espace::historique(std::string_view nom, std::string_view affaire) const {
  const MagasinAffaires* m = parAffaire(nom);
  if (!m) return nullptr;
  auto it = m->historiques.find(affaire);
  return it == m->historiques.end() ? nullptr : &it->second;
}

bool Espace::appliquer(std::string_view nom, std::string_view affaire, const Transformation& t) {
  MagasinAffaires& m = parAffaire(nom);
  if (!estModifiable(affaire)) return false;
  Valeur actuel = document(nom, affaire);
  Valeur nouveau = t(actuel);
  // An unchanged result records no history and does not touch the affaire, so an edit that changes
  // nothing leaves undo as it was.
  if (nouveau.memeValeur(actuel)) return false;
  // The state before the change is recorded in the affaire's history before the new document
  // replaces it.
  m.historiques[std::string(affaire)].enregistrer(actuel);
  fixerDocument(m, affaire, nouveau);
  // Updates the affaire's registry entry with the current time.
  toucher(affaire);
  return true;
}

bool Espace::annuler(std::string_view nom, std::string_view affaire) {
  MagasinAffaires& m = parAffaire(nom);
  if (!estModifiable(affaire)) return false;
  auto it = m.historiques.find(affaire);
  if (it == m.historiques.end() || it->second.passe.empty()) return false;
  // Undo swaps states: the current document goes to the front of the future list, and the last
  // past state becomes current. retablir does the reverse.
  Valeur precedent = it->second.passe.back();
  Valeur actuel = document(nom, affaire);
  it->second.passe.pop_back();
  it->second.futur.push_front(actuel);
  fixerDocument(m, affaire, precedent);
  return true;
}

bool Espace::retablir(std::string_view nom, std::string_view affaire) {
  MagasinAffaires& m = parAffaire(nom);
  if (!estModifiable(affaire)) return false;
  auto it = m.historiques.find(affaire);
  if (it == m.historiques.end() || it->second.futur.empty()) return false;
  Valeur suivant = it->second.futur.front();
  Valeur actuel = document(nom, affaire);
  it->second.futur.pop_front();
  it->second.passe.push_back(actuel);
  fixerDocument(m, affaire, suivant);
  return true;
}

bool Espace::initialiserMetre(std::string_view affaire, const Valeur& metre) {
  // Only sets a take-off for an affaire that has none yet; if one exists, nothing changes and
  // false is returned. No history is recorded.
  if (metre_.magasin->etat()["metres"].contient(affaire)) return false;
  fixerDocument(metre_, affaire, metre);
  return true;
}

bool Espace::ecrireHorsHistorique(std::string_view nom, std::string_view affaire, const Transformation& t) {
  MagasinAffaires& m = parAffaire(nom);
  Valeur actuel = document(nom, affaire);
  Valeur nouveau = t(actuel);
  if (nouveau.memeValeur(actuel)) return false;
  // The same transformation is passed to the affaire's history through appliquerPartout before the
  // document is replaced.
  auto it = m.historiques.find(affaire);
  if (it != m.historiques.end()) it->second.appliquerPartout(t);
  fixerDocument(m, affaire, nouveau);
  return true;
}

// Drops all undo/redo state: the per-affaire histories of both stores and the resource history.
void Espace::viderHistoriques() {
  metre_.historiques.clear();
  prix_.historiques.clear();
  historiqueRessources_ = Historique{};
}

void Espace::viderHistorique(std::string_view nom, std::string_view affaire) {
  MagasinAffaires& m = parAffaire(nom);
  m.historiques.erase(std::string(affaire));
}

// --- Resources ----------------------------------------------------------------

bool Espace::appliquerRessources(const Transformation& t) {
  Magasin& m = magasin("ressources");
  // The resource record sits under the store's etat field, and changes are merged back under that
  // field.
  Valeur actuel = m.etat()["etat"];
  Valeur nouveau = t(actuel);
  if (nouveau.memeValeur(actuel)) return false;
  historiqueRessources_.enregistrer(actuel);
  m.fusionner(unChamp("etat", nouveau));
  return true;
}

bool Espace::annulerRessources() {
  if (historiqueRessources_.passe.empty()) return false;
  Magasin& m = magasin("ressources");
  Valeur precedent = historiqueRessources_.passe.back();
  historiqueRessources_.passe.pop_back();
  historiqueRessources_.futur.push_front(m.etat()["etat"]);
  m.fusionner(unChamp("etat", precedent));
  return true;
}

bool Espace::retablirRessources() {
  if (historiqueRessources_.futur.empty()) return false;
  Magasin& m = magasin("ressources");
  Valeur suivant = historiqueRessources_.futur.front();
  historiqueRessources_.futur.pop_front();
  historiqueRessources_.passe.push_back(m.etat()["etat"]);
  m.fusionner(unChamp("etat", suivant));
  return true;
}

bool Espace::ecrireRessourcesHorsHistorique(const Transformation& t) {
  Magasin& m = magasin("ressources");
  Valeur actuel = m.etat()["etat"];
  Valeur nouveau = t(actuel);
  if (nouveau.memeValeur(actuel)) return false;
  historiqueRessources_.appliquerPartout(t);
  m.fusionner(unChamp("etat", nouveau));
  return true;
}

// --- Other stores -----------------------------------------------------------

void Espace::appliquerSituations(std::string_view affaire, const Transformation& t) {
  Magasin& m = magasin("situations");
  const Valeur& parAffaire = m.etat()["parAffaire"];
  const Valeur* stocke = parAffaire.trouver(affaire);
  // An affaire with no stored situations starts from the default settings. An unchanged result
  // writes nothing and does not touch the affaire.
  Valeur actuel = stocke ? *stocke : situationsParDefaut();
  Valeur nouveau = t(actuel);
  if (nouveau.memeValeur(actuel)) return;
  m.fusionner(unChamp("parAffaire", parAffaire.avec(affaire, nouveau)));
  toucher(affaire);
}

void Espace::appliquerCouts(std::string_view affaire, const Transformation& t) {
  Magasin& m = magasin("couts");
  const Valeur& couts = m.etat()["couts"];
  const Valeur* stocke = couts.trouver(affaire);
  // A missing entry starts as an empty array. Costs are written and the affaire is touched even
  // when the transformation changes nothing.
  Valeur nouveau = t(stocke ? *stocke : Valeur::tableau());
  m.fusionner(unChamp("couts", couts.avec(affaire, nouveau)));
  toucher(affaire);
}

void Espace::ajouterVersion(std::string_view affaire, const Valeur& version) {
  Magasin& m = magasin("versions");
  const Valeur& versions = m.etat()["versions"];
  // Versions are numbered from the list length: with two stored versions, the new one gets numero
  // 3. An entry that is not an array counts as empty.
  Valeur liste = versions[affaire].estTableau() ? versions[affaire] : Valeur::tableau();
  Valeur numerotee = version.avec("numero", Valeur::entier(static_cast<long long>(liste.elements().size()) + 1));
  m.fusionner(unChamp("versions", versions.avec(affaire, liste.ajoute(numerotee))));
}

void Espace::supprimerVersions(std::string_view affaire) {
  Magasin& m = magasin("versions");
  m.fusionner(unChamp("versions", m.etat()["versions"].sans(affaire)));
}

void Espace::modifierParametres(const Transformation& t) {
  Magasin& m = magasin("parametres");
  // The transformation receives the whole parameters store state, and its result is merged back.
  m.fusionner(t(m.etat()));
}

void Espace::ajouterModele(const Valeur& modele) {
  Magasin& m = magasin("modeles");
  m.fusionner(unChamp("modeles", m.etat()["modeles"].ajoute(modele)));
}

void Espace::supprimerModele(std::string_view id) {
  Magasin& m = magasin("modeles");
  Valeur liste = m.etat()["modeles"];
  // Every template with that id is removed; an unknown id leaves the list as it is, and the list
  // is still merged back.
  for (std::size_t i = liste.elements().size(); i-- > 0;) {
    if (texteDe(liste.elements()[i], "id") == id) liste = liste.retire(i);
  }
  m.fusionner(unChamp("modeles", liste));
}

}  // namespace ovrelia

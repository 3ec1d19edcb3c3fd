/*
 * Keeps one store's state in memory and persists it as a versioned JSON envelope under its key.
 * charger restores the state through the merge rule. remplacer and fusionner change the state and
 * call ecrire, which marks the store waiting and writes at once unless writes are deferred.
 * Listeners are told of each actual change, with the new state and the old one.
 */
#include "workspace/magasin.hpp"

namespace ovrelia {

Valeur fusionParDefaut(const Valeur& stocke, const Valeur& defauts) {
  // Anything stored that is not an object, including the null passed for an unusable envelope,
  // yields the defaults whole.
  if (!stocke.estObjet()) return defauts;
  Valeur etat = defauts;
  // Shallow merge: a stored member replaces the default member of the same name entirely, nested
  // objects included.
  stocke.pourChaqueMembre([&](const std::string& nom, const Valeur& v) { etat = etat.avec(nom, v); });
  return etat;
}

Magasin::Magasin(std::string cle, Valeur defauts, RegleFusion fusion, Ports& ports)
    : cle_(std::move(cle)), defauts_(std::move(defauts)), fusion_(std::move(fusion)), ports_(ports), etat_(defauts_) {}

bool Magasin::charger() {
  if (!ports_.stockage || !ports_.stockage->disponible()) return false;
  std::optional<std::string> texte = ports_.stockage->lire(cle_);
  if (!texte) return false;
  Valeur enveloppe;
  try {
    enveloppe = Valeur::depuisJson(*texte);
  } catch (const ErreurJson&) {
    ports_.journal(cle_ + " : valeur illisible, valeurs par défaut");
    // Unreadable text still counts as found, but the state is left as it was and the merge rule is
    // not run.
    return true;
  }
  const Valeur& version = enveloppe["version"];
  // Only a numeric version other than 0 is rejected; a missing or non-numeric version is read as
  // version 0. On rejection the merge rule gets null, so fusionParDefaut, for one, returns the
  // defaults.
  if (version.estNombre() && version.texte() != "0") {
    ports_.journal(cle_ + " : version " + std::string(version.texte()) + " inconnue, état ignoré");
    etat_ = fusion_(Valeur(), defauts_);
    return true;
  }
  etat_ = fusion_(enveloppe["state"], defauts_);
  return true;
}

void Magasin::fusionner(const Valeur& partiel) { remplacer(fusionParDefaut(partiel, etat_)); }

void Magasin::remplacer(const Valeur& etat) {
  // Replacing with an equal value bumps no revision, writes nothing and notifies no one.
  if (etat.memeValeur(etat_)) return;
  Valeur ancien = etat_;
  etat_ = etat;
  ++revision_;
  ecrire();
  // Listeners may subscribe or unsubscribe while being called: iterate over a copy.
  auto ecouteurs = ecouteurs_;
  for (auto& [_, e] : ecouteurs) e(etat_, ancien);
}

void Magasin::ecrire() {
  if (!ports_.stockage || !ports_.stockage->disponible()) {
    ports_.journal(cle_ + " : stockage indisponible, changement gardé en mémoire");
    return;
  }
  // Nothing is marked when the storage is unusable, so ecrireSiEnAttente then has nothing to retry
  // for this change.
  enAttente_ = true;
  if (!ports_.ecritureDifferee) ecrireSiEnAttente();
}

bool Magasin::ecrireSiEnAttente() {
  if (!enAttente_) return true;
  if (!ports_.stockage || !ports_.stockage->disponible()) return false;
  std::string texte;
  texte.reserve(256);
  texte += "{\"state\":";
  etat_.ecrireJson(texte);
  // The text is built from the state at the moment of writing, not the state at the moment of the
  // change.
  texte += ",\"version\":0}";
  if (!ports_.stockage->ecrire(cle_, texte)) {
    ports_.journal(cle_ + " : écriture refusée, changement gardé en mémoire");
    return false;
  }
  enAttente_ = false;
  return true;
}

int Magasin::abonner(Ecouteur ecouteur) {
  int jeton = prochainJeton_++;
  ecouteurs_.emplace_back(jeton, std::move(ecouteur));
  return jeton;
}

void Magasin::desabonner(int jeton) {
  // A token that was never issued, or was already removed, changes nothing.
  std::erase_if(ecouteurs_, [&](const auto& e) { return e.first == jeton; });
}

}  // namespace ovrelia

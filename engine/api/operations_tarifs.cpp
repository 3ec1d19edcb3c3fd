// Workspace operations of the supplier price list: the file (joint body) read,
// compared with one library, and the ticked rows applied in one undo step.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "imports/format.hpp"
#include "imports/tarifs/tarif_simple.hpp"
#include "pricing/ressources.hpp"

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// A column that is absent or null becomes nullopt; any other value is read through `entier` and
// narrowed to int.
std::optional<int> colonneOuRien(const Valeur& colonnes, const char* nom) {
  const Valeur* c = colonnes.trouver(nom);
  if (!c || c->estNull()) return std::nullopt;
  return static_cast<int>(entier(colonnes, nom));
}

// Rebuilds one compared row from what the page sends back: the `ligne` member is required and
// `statut` must be text. `ressourceId` and `par` are kept only when they are text, otherwise the
// match stays empty.
LigneComparee ligneDepuisValeur(const Valeur& v) {
  LigneComparee l;
  const Valeur& x = champ(v, "ligne");
  l.ligne = {static_cast<int>(entier(x, "source")), std::string(x["code"].texte()), texte(x, "designation"),
             std::string(x["unite"].texte()), texte(x, "prix")};
  if (v["ressourceId"].estTexte()) l.rapprochement.ressourceId = std::string(v["ressourceId"].texte());
  if (v["par"].estTexte()) l.rapprochement.par = std::string(v["par"].texte());
  l.statut = texte(v, "statut");
  return l;
}

}  // namespace

void enregistrerTarifs(RegistreOperations& r) {
  // {feuilles, feuille, entete, entetes, lignes, comparaison}: the first sheet with a header unless one is
  // given, its detected header unless columns are given (then read from the row after `ligne`).
  r.ajouter("tarif.comparer", [](ContexteEspace& c, const Valeur& a, Joint joint) {
    // The price file must come as the joint body; without it nothing is read.
    if (!joint) throw ArgumentInvalide("argument.manquant", {{"nom", "fichier"}});
    const DocumentLu d = lireDocument(*joint);
    if (d.feuilles.empty()) throw DonneeInvalide("import.fichierIllisible", {{"detail", "aucune feuille"}});
    std::size_t feuille = 0;
    EnteteTarif entete;
    // A given sheet is range-checked, and its header is detected even if none is found (then
    // `entete.ligne` is negative).
    if (const Valeur* f = a.trouver("feuille"); f && !f->estNull()) {
      feuille = static_cast<std::size_t>(entier(a, "feuille"));
      if (feuille >= d.feuilles.size()) throw ArgumentInvalide("import.argumentInvalide", {{"nom", "feuille"}});
      entete = detecterEntete(d.feuilles[feuille]);
    } else {
      // Without a given sheet, the first sheet whose header is detected wins. If none has one,
      // sheet 0 is used with its failed detection, so `ligne` stays negative.
      for (std::size_t i = 0; i < d.feuilles.size(); ++i)
        if (EnteteTarif e = detecterEntete(d.feuilles[i]); e.ligne >= 0) {
          feuille = i;
          entete = e;
          break;
        }
      if (entete.ligne < 0) entete = detecterEntete(d.feuilles[0]);
    }
    // Given columns replace the detected ones one by one; an absent or null member clears that
    // column rather than keeping the detected index.
    if (const Valeur* cols = a.trouver("colonnes"); cols && cols->estObjet()) {
      entete.code = colonneOuRien(*cols, "code");
      entete.designation = colonneOuRien(*cols, "designation");
      entete.unite = colonneOuRien(*cols, "unite");
      entete.prix = colonneOuRien(*cols, "prix");
    }
    const FeuilleLue& fl = d.feuilles[feuille];
    std::vector<Valeur> entetes;
    // One text per column of the header row, empty where the row has no cell. For example, 4
    // columns and a row of 2 cells give 2 texts and 2 empty strings; with no header the list is
    // empty.
    if (entete.ligne >= 0) {
      const LigneLue& l = fl.lignes[static_cast<std::size_t>(entete.ligne)];
      for (int col = 0; col < fl.nbColonnes; ++col) {
        const auto i = static_cast<std::size_t>(col);
        entetes.emplace_back(i < l.cellules.size() && l.cellules[i] ? l.cellules[i]->v : std::string());
      }
    }
    const std::vector<LigneTarif> lignes = lireTarif(fl, entete);
    const Valeur& etat = c.espace.magasin("ressources").etat()["etat"];
    // The library named, or the one an affaire's prices come from.
    std::string bibliotheque;
    // An explicit library wins; otherwise `affaire` is required and its library is looked up.
    if (const Valeur* b = a.trouver("bibliotheque"); b && b->estTexte()) {
      bibliotheque = std::string(b->texte());
    } else {
      auto du = bibliothequeDuProjet(etat, texte(a, "affaire"));
      if (!du) throw ArgumentInvalide("import.argumentInvalide", {{"nom", "bibliotheque"}});
      bibliotheque = *du;
    }
    const Valeur* fiche = etat["bibliotheques"].trouver(bibliotheque);
    // The chosen id must exist in the library list, whichever way it was chosen.
    if (!fiche) throw ArgumentInvalide("import.argumentInvalide", {{"nom", "bibliotheque"}});
    std::vector<Valeur> feuilles;
    for (const FeuilleLue& x : d.feuilles)
      feuilles.push_back(Valeur::objet({{"nom", x.nom}, {"nbColonnes", Valeur::entier(x.nbColonnes)}}));
    return Valeur::objet({{"bibliotheque", Valeur::objet({{"id", Valeur(bibliotheque)}, {"nom", (*fiche)["nom"]}})},
                          {"feuilles", Valeur::tableau(std::move(feuilles))},
                          {"feuille", Valeur::entier(static_cast<long long>(feuille))},
                          {"entete", enteteEnValeur(entete)},
                          {"entetes", Valeur::tableau(std::move(entetes))},
                          {"lignes", lignesEnValeur(lignes)},
                          {"comparaison", comparaisonEnValeur(comparerTarif(etat, bibliotheque, lignes))}});
  });
  // The ticked comparison rows into the library, one undo step of the resources: {applique}.
  r.ajouter("tarif.appliquer", [](ContexteEspace& c, const Valeur& a, Joint) {
    std::vector<LigneComparee> retenues;
    for (const Valeur& v : champ(a, "retenues").elements()) retenues.push_back(ligneDepuisValeur(v));
    const std::string bibliotheque = texte(a, "bibliotheque");
    const std::string nature = texte(a, "nature");
    Espace& e = c.espace;
    const std::string maintenant = e.ports().maintenant();
    // All retained rows go into the library in one resources step; new ids come from the
    // workspace's generator as `appliquerTarif` needs them.
    const bool applique = e.appliquerRessources([&](const Valeur& s) {
      return appliquerTarif(s, bibliotheque, retenues, nature, e.ports().nouvelId, maintenant);
    });
    return Valeur::objet({{"applique", applique}});
  });
}

}  // namespace ovrelia

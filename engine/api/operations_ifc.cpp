// Workspace operations of the building model import. The model is read from
// the file's bytes (the joint body); the geometric quantities measured by the
// page's geometry engine come back as arguments, so that the proposal and the
// merge are decided here alone.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "imports/ifc/proposition.hpp"

#include <set>

namespace ovrelia {
namespace {

ModeImport modeIfc(const Valeur& a) {
  const std::string m = texte(a, "mode");
  if (m == "ajouter") return ModeImport::Ajouter;
  if (m == "remplacer") return ModeImport::Remplacer;
  throw ArgumentInvalide("import.argumentInvalide", {{"nom", "mode"}});
}

}  // namespace

void enregistrerIfc(RegistreOperations& r) {
  // The model read from the file: storeys, elements, exported and exact profile quantities.
  r.ajouter("ifc.lire", [](ContexteEspace&, const Valeur&, const CorpsJoint& joint) {
    if (!joint) throw ArgumentInvalide("argument.manquant", {{"nom", "fichier"}});
    return modeleEnValeur(lireModeleIfc(*joint));
  });
  // The proposal from a model and the quantities measured on its meshes ({instance: {volume, …}}),
  // its designations worded with the page's `textes`.
  r.ajouter("ifc.proposer", [](ContexteEspace&, const Valeur& a, const CorpsJoint&) {
    ModeleIfc m = modeleDepuisValeur(champ(a, "modele"));
    ajouterQuantitesGeometriques(m, maillagesDepuisValeur(a["maillages"]));
    return propositionIfcEnValeur(proposerIfc(m), a["textes"]);
  });
  // The retained postes into the affaire's take-off, in one undo step: {applique, postes: {key: poste}}.
  r.ajouter("ifc.fusionner", [](ContexteEspace& c, const Valeur& a, const CorpsJoint&) {
    const PropositionIfc p = propositionIfcDepuisValeur(champ(a, "proposition"));
    const std::vector<std::string> cles = textes(champ(a, "retenus"));
    const std::set<std::string> retenus(cles.begin(), cles.end());
    const ModeImport mode = modeIfc(a);
    const Valeur& textesPage = a["textes"];
    std::vector<Membre> postes;
    const bool applique = c.espace.appliquer("metre", texte(a, "affaire"), [&](const Valeur& m) {
      postes.clear();
      return fusionnerIfc(m, p, retenus, mode, textesPage, c.espace.ports().nouvelId,
                          [&](const std::string& cle, const std::string& id) { postes.emplace_back(cle, id); });
    });
    return Valeur::objet({{"applique", applique}, {"postes", Valeur::objet(std::move(postes))}});
  });
}

}  // namespace ovrelia

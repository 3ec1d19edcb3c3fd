// Workspace operations of the building model import. The model is read from
// the file's bytes (the joint body); the geometric quantities measured by the
// page's geometry engine come back as arguments, so that the proposal and the
// merge are decided here alone. The page's worker reads one file: the model
// read last is kept for the proposal of the same bytes, which spares reading
// it twice and sending it across as JSON.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "imports/ifc/proposition.hpp"

#include <memory>
#include <set>

namespace ovrelia {
namespace {

ModeImport modeIfc(const Valeur& a) {
  const std::string m = texte(a, "mode");
  if (m == "ajouter") return ModeImport::Ajouter;
  if (m == "remplacer") return ModeImport::Remplacer;
  throw ArgumentInvalide("import.argumentInvalide", {{"nom", "mode"}});
}

// FNV-1a over the bytes, with their size: which file a kept model was read from.
std::pair<std::size_t, std::uint64_t> empreinte(const std::string& octets) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : octets) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return {octets.size(), h};
}

struct ModeleGarde {
  std::pair<std::size_t, std::uint64_t> empreinte;
  ModeleIfc modele;
};

std::unique_ptr<ModeleGarde>& modeleGarde() {
  static std::unique_ptr<ModeleGarde> garde;
  return garde;
}

const std::string& fichierIfc(const CorpsJoint& joint) {
  if (!joint) throw ArgumentInvalide("argument.manquant", {{"nom", "fichier"}});
  return *joint;
}

const ModeleIfc& modeleDe(const std::string& octets) {
  auto& garde = modeleGarde();
  const auto e = empreinte(octets);
  if (!garde || garde->empreinte != e) {
    garde.reset();
    garde = std::make_unique<ModeleGarde>(ModeleGarde{e, lireModeleIfc(octets)});
  }
  return garde->modele;
}

}  // namespace

void enregistrerIfc(RegistreOperations& r) {
  // The model read from the file: its schema, project, storeys and the number of measurable elements.
  r.ajouter("ifc.lire", [](ContexteEspace&, const Valeur&, const CorpsJoint& joint) {
    const ModeleIfc& m = modeleDe(fichierIfc(joint));
    std::vector<Valeur> etages;
    for (const EtageIfc& e : m.etages)
      etages.push_back(
          Valeur::objet({{"nom", e.nom}, {"elevation", e.elevation ? Valeur(e.elevation->toString()) : Valeur()}}));
    return Valeur::objet({{"schema", m.schema},
                          {"projet", m.projet},
                          {"etages", Valeur::tableau(std::move(etages))},
                          {"elements", Valeur::entier(static_cast<long long>(m.elements.size()))}});
  });
  // The proposal from the file and the quantities measured on its meshes ({instance: {volume, …}}),
  // its designations worded with the page's `textes`.
  r.ajouter("ifc.proposer", [](ContexteEspace&, const Valeur& a, const CorpsJoint& joint) {
    ModeleIfc m = modeleDe(fichierIfc(joint));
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

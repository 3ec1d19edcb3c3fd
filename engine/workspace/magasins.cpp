/*
 * Holds the fixed table of stores and derives from it, each on first use and then cached, the
 * ordered document types and the names of the exchanged stores. Lookups by name scan the table.
 */
#include "workspace/magasins.hpp"

#include <algorithm>

namespace ovrelia {

const std::vector<DescriptionMagasin>& listeDesMagasins() {
  // Order matters: the workspace restores and writes stores in this order, and the derived lists
  // keep it. onglets is the only Aucun entry, and parametres has an empty champ, so its whole
  // state is the document.
  static const std::vector<DescriptionMagasin> liste = {
      {"affaires", "ovrelia.affaires.prototype", "affaires", Partage::Registre, {"affaire", "affaires-ordre"}},
      {"metre", "ovrelia.metre.prototype", "metres", Partage::ParAffaire, {"metre"}},
      {"prix", "ovrelia.prix.prototype", "projets", Partage::ParAffaire, {"prix"}},
      {"ressources", "ovrelia.ressources.prototype", "etat", Partage::Entreprise, {"ressources"}},
      {"situations", "ovrelia.situations.prototype", "parAffaire", Partage::ParAffaire, {"situations"}},
      {"couts", "ovrelia.couts.prototype", "couts", Partage::ParAffaire, {"couts"}},
      {"versions", "ovrelia.versions.prototype", "versions", Partage::ParAffaire, {"versions"}},
      {"parametres", "ovrelia.parametres.prototype", "", Partage::Entreprise, {"parametres"}},
      {"modeles", "ovrelia.modeles.prototype", "modeles", Partage::Entreprise, {"modeles"}},
      {"onglets", "ovrelia.onglets", "onglets", Partage::Aucun, {}},
  };
  return liste;
}

const DescriptionMagasin* descriptionMagasin(std::string_view nom) {
  const auto& l = listeDesMagasins();
  // Linear scan; an unknown name gives null.
  auto it = std::find_if(l.begin(), l.end(), [&](const DescriptionMagasin& m) { return nom == m.nom; });
  return it == l.end() ? nullptr : &*it;
}

const std::vector<std::string>& typesDeDocuments() {
  static const std::vector<std::string> types = [] {
    std::vector<std::string> out;
    // Grouped by sharing kind first, then table order. This gives affaire, affaires-ordre, metre,
    // prix, situations, couts, versions, ressources, parametres, modeles. Aucun stores contribute
    // nothing.
    for (Partage p : {Partage::Registre, Partage::ParAffaire, Partage::Entreprise}) {
      for (const DescriptionMagasin& m : listeDesMagasins()) {
        if (m.partage == p) out.insert(out.end(), m.types.begin(), m.types.end());
      }
    }
    return out;
  }();
  return types;
}

const std::vector<std::string>& magasinsPartages() {
  static const std::vector<std::string> noms = [] {
    std::vector<std::string> out;
    for (const DescriptionMagasin& m : listeDesMagasins()) {
      // Keeps nine of the ten entries; only onglets is left out.
      if (m.partage != Partage::Aucun) out.emplace_back(m.nom);
    }
    return out;
  }();
  return noms;
}

const char* nomDuPartage(Partage p) {
  switch (p) {
    case Partage::Registre: return "registre";
    case Partage::ParAffaire: return "affaire";
    case Partage::Entreprise: return "entreprise";
    // Aucun, and any value outside the listed enumerators, falls through to "aucun".
    case Partage::Aucun: break;
  }
  return "aucun";
}

}  // namespace ovrelia

/*
 * Appends the retained elements of an import proposal to a take-off in element order, creating a
 * lot or a poste node for each, plus measurement lines for a poste whose quantity formula could be
 * developed. Each node goes after its parent's existing children. Lots made here are remembered so
 * that later elements can be placed under them.
 */
#include "imports/fusion.hpp"

#include <unordered_map>

namespace ovrelia {

Valeur fusionnerProposition(const Valeur& depart, const std::vector<ElementImport>& elements,
                            const std::set<std::string>& retenus, ModeImport mode, const GenerateurId& nouvelId,
                            const std::function<void(const std::string&, const std::string&)>& rappel) {
  // In remplacer mode the given take-off is ignored and an empty one is filled.
  Valeur metre = mode == ModeImport::Remplacer ? metreVide() : depart;
  std::unordered_map<std::string, const ElementImport*> parId;
  for (const ElementImport& e : elements) parId[e.id] = &e;
  // Only lots actually created here enter this map, so an ancestor that was not retained, is not a
  // lot, or comes later in the list is passed over.
  std::unordered_map<std::string, std::string> lotsCrees;  // element id -> lot node id
  auto fin = [&](const std::string& parent) { return enfantsDe(metre, parent).size(); };
  for (const ElementImport& e : elements) {
    if (!retenus.count(e.id)) continue;
    std::string parent(kRacine);
    std::size_t pas = 0;
    // The walk stops after elements.size() steps, so a cycle in parent links ends and the element
    // falls back to the root.
    for (auto p = e.parent; p && pas < elements.size(); ++pas) {
      if (const auto lot = lotsCrees.find(*p); lot != lotsCrees.end()) {
        parent = lot->second;
        break;
      }
      const auto suivant = parId.find(*p);
      p = suivant == parId.end() ? std::nullopt : suivant->second->parent;
    }
    const std::string id = nouvelId();
    if (e.type == "lot") {
      metre = inserer(metre, nouveauLot(id, parent, Valeur::objet({{"code", e.code}, {"designation", e.designation}})),
                      fin(parent));
      lotsCrees[e.id] = id;
      continue;
    }
    std::optional<std::vector<LigneDeveloppee>> lignes;
    // Developed lines take the place of the typed quantity, which is then left empty.
    if (e.formuleQuantite && e.quantite) lignes = developperFormule(*e.formuleQuantite, e.unite, *e.quantite);
    std::vector<Membre> champs = {{"code", e.code},
                                  {"designation", e.designation},
                                  {"unite", e.unite},
                                  {"origine", "importee"},
                                  {"quantiteSaisie", lignes ? std::string() : e.quantite.value_or("")}};
    // An undeveloped formula holding anything besides digits, points and commas, such as 2*3.5, is
    // kept as the note "=2*3.5"; a plain 12,5 is not.
    if (!lignes && e.formuleQuantite && e.formuleQuantite->find_first_not_of("0123456789.,") != std::string::npos)
      champs.emplace_back("note", "=" + *e.formuleQuantite);
    metre = inserer(metre, nouveauPoste(id, parent, Valeur::objet(std::move(champs))), fin(parent));
    if (lignes) {
      for (const LigneDeveloppee& l : *lignes) {
        metre = inserer(metre,
                        nouvelleLigne(nouvelId(), id,
                                      Valeur::objet({{"nombre", l.nombre},
                                                     {"longueur", l.longueur},
                                                     {"largeur", l.largeur},
                                                     {"hauteur", l.hauteur},
                                                     {"formule", l.formule},
                                                     {"deduction", l.deduction}})),
                        fin(id));
      }
    }
    // Lots never reach this: the callback only reports postes.
    if (rappel) rappel(e.id, id);
  }
  return metre;
}

}  // namespace ovrelia

/*
 * Holds a take-off as one Valeur with two maps: "noeuds" gives each lot, poste or ligne record by
 * id, with its parent id in "parent", and "enfants" gives each parent id (kRacine for the top) an
 * ordered array of child ids. Each edit takes the metre by const reference and returns the updated
 * metre, so the two maps must be changed together and a record's "parent" must name the list that
 * holds its id. inserer enforces peutPlacer's rule (lots and postes under the root or a lot,
 * lignes under a poste) and opens an empty child list for every lot and poste. The ajouter
 * functions choose parent and index from the selected node and number the new item with
 * codeSuivant. descendants and sommaire walk the tree with an explicit stack, and verifierMetre
 * checks the shape of loaded data.
 */
#include "takeoff/metre.hpp"

#include <algorithm>
#include <functional>

namespace ovrelia {
namespace {

// Static, so enfantsDe can return a reference for a parent with no list.
const std::vector<Valeur>& aucunEnfant() {
  static const std::vector<Valeur> aucun;
  return aucun;
}

// Every member of champs is laid over the defaults, later ones replacing earlier ones; nothing
// filters champs, so it can also add fields the defaults lack.
Valeur avecChamps(Valeur record, const Valeur& champs) {
  champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) { record = record.avec(nom, v); });
  return record;
}

// Linear search by id text; nullopt when the id is not in the list.
std::optional<std::size_t> indexDans(const std::vector<Valeur>& liste, std::string_view id) {
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (liste[i].texte() == id) return i;
  }
  return std::nullopt;
}

Valeur avecListe(const Valeur& metre, std::string_view parent, Valeur liste) {
  return metre.avec("enfants", metre["enfants"].avec(parent, std::move(liste)));
}

// Unlike enfantsDe, this returns an empty array when the entry exists but is not an array, so
// insere and retire always act on an array.
Valeur listeDe(const Valeur& metre, std::string_view parent) {
  const Valeur* l = metre["enfants"].trouver(parent);
  return l && l->estTableau() ? *l : Valeur::tableau();
}

std::string_view parentDe(const Valeur& noeud) { return texteDe(noeud, "parent"); }

// Moves a lot or poste to another parent list (the placement is not checked:
// callers only move lots and postes into a lot or the root).
Valeur rattacher(const Valeur& metre, std::string_view id, std::string_view cible, std::size_t index) {
  const Valeur* n = noeudDe(metre, id);
  // The old parent is read before any change so its list can be found and emptied of the id.
  std::string ancien(parentDe(*n));
  Valeur m = metre;
  Valeur listeAncienne = listeDe(m, ancien);
  // An id missing from its old list is skipped there but still inserted in the target.
  if (auto i = indexDans(listeAncienne.elements(), id)) m = avecListe(m, ancien, listeAncienne.retire(*i));
  m = avecListe(m, cible, listeDe(m, cible).insere(index, Valeur(id)));
  // The record's parent is set last, so it names the list that now holds the id.
  return m.avec("noeuds", m["noeuds"].avec(id, n->avec("parent", Valeur(cible))));
}

}  // namespace

Valeur metreVide() {
  return Valeur::objet(
      {{"noeuds", Valeur::objet()}, {"enfants", Valeur::objet({{std::string(kRacine), Valeur::tableau()}})}});
}

// Null both for an unknown id and for an entry that is not an object, so callers only test the
// pointer.
const Valeur* noeudDe(const Valeur& metre, std::string_view id) {
  const Valeur* n = metre["noeuds"].trouver(id);
  return n && n->estObjet() ? n : nullptr;
}

std::string_view typeDe(const Valeur& noeud) { return texteDe(noeud, "type"); }

// Returns a reference into metre, valid only while that metre lives; a parent with no entry gives
// the shared empty list.
const std::vector<Valeur>& enfantsDe(const Valeur& metre, std::string_view parent) {
  const Valeur* l = metre["enfants"].trouver(parent);
  return l ? l->elements() : aucunEnfant();
}

// Ids that resolve to no record, or to a lot or poste, are skipped.
std::vector<const Valeur*> lignesDuPoste(const Valeur& metre, std::string_view posteId) {
  std::vector<const Valeur*> lignes;
  for (const Valeur& id : enfantsDe(metre, posteId)) {
    const Valeur* n = noeudDe(metre, id.texte());
    if (n && typeDe(*n) == "ligne") lignes.push_back(n);
  }
  return lignes;
}

bool peutPlacer(const Valeur& metre, std::string_view type, std::string_view parent) {
  // The root has no record, so it gets the pseudo-type "racine"; a parent id that resolves to
  // nothing refuses every placement.
  std::string_view typeParent = parent == kRacine ? "racine" : "";
  if (parent != kRacine) {
    const Valeur* p = noeudDe(metre, parent);
    if (!p) return false;
    typeParent = typeDe(*p);
  }
  if (typeParent == "racine" || typeParent == "lot") return type == "lot" || type == "poste";
  // Only a poste takes lignes, and a ligne never takes children.
  if (typeParent == "poste") return type == "ligne";
  return false;
}

Valeur inserer(const Valeur& metre, const Valeur& noeud, std::size_t index) {
  std::string type(typeDe(noeud));
  std::string parent(parentDe(noeud));
  std::string id(texteDe(noeud, "id"));
  // Throws ErreurMetre "metre.placement" before touching anything when the placement breaks the
  // rule.
  if (!peutPlacer(metre, type, parent)) throw ErreurMetre("metre.placement", {{"type", type}});
  Valeur m = avecListe(metre, parent, listeDe(metre, parent).insere(index, Valeur(id)));
  m = m.avec("noeuds", m["noeuds"].avec(id, noeud));
  // An existing child list is kept rather than replaced with an empty one.
  if ((type == "lot" || type == "poste") && !m["enfants"].contient(id)) m = avecListe(m, id, Valeur::tableau());
  return m;
}

Position localiser(const Valeur& metre, std::string_view id) {
  const Valeur* n = noeudDe(metre, id);
  // An unknown id throws ErreurMetre "metre.noeudInconnu".
  if (!n) throw ErreurMetre("metre.noeudInconnu", {{"id", std::string(id)}});
  Position p{std::string(parentDe(*n)), 0};
  const auto& liste = enfantsDe(metre, p.parent);
  // If the id is absent from its parent's list, the index is that list's size.
  p.index = indexDans(liste, id).value_or(liste.size());
  return p;
}

// r is one more than the siblings before index that are not lignes (unresolved ids count too).
// Under a lot coded like "300" and with r below 100, the code is the hundreds plus r: two postes
// before gives r = 3 and "303"; under "000" with r = 5 it is "005". Any other lot code gives
// code.r, so lot "2" and r = 3 give "2.3", and "300" with r = 100 gives "300.100". The root, a
// non-lot parent or an empty lot code give r alone.
std::string codeSuivant(const Valeur& metre, std::string_view parent, std::size_t index) {
  const auto& liste = enfantsDe(metre, parent);
  int r = 1;
  for (std::size_t i = 0; i < std::min(index, liste.size()); ++i) {
    const Valeur* n = noeudDe(metre, liste[i].texte());
    if (!n || typeDe(*n) != "ligne") ++r;
  }
  const Valeur* p = parent == kRacine ? nullptr : noeudDe(metre, parent);
  std::string_view code = p ? texteDe(*p, "code") : std::string_view();
  if (!p || typeDe(*p) != "lot" || code.empty()) return std::to_string(r);
  bool centaine = code.size() == 3 && code[0] >= '0' && code[0] <= '9' && code[1] == '0' && code[2] == '0';
  if (centaine && r < 100) {
    std::string s = std::to_string((code[0] - '0') * 100 + r);
    // s has at most three digits here (at most 900 + 99), so the padding is never negative.
    return std::string(3 - std::min<std::size_t>(3, s.size()), '0') + s;
  }
  return std::string(code) + "." + std::to_string(r);
}

// Default lot record; fields in champs replace these defaults or are added to them.
Valeur nouveauLot(std::string_view id, std::string_view parent, const Valeur& champs) {
  return avecChamps(Valeur::objet({{"id", Valeur(id)},
                                   {"parent", Valeur(parent)},
                                   {"type", Valeur("lot")},
                                   {"code", Valeur("")},
                                   {"designation", Valeur("")}}),
                    champs);
}

// Default poste record; origine starts as "saisie" and champs may replace any default.
Valeur nouveauPoste(std::string_view id, std::string_view parent, const Valeur& champs) {
  return avecChamps(Valeur::objet({{"id", Valeur(id)},
                                   {"parent", Valeur(parent)},
                                   {"type", Valeur("poste")},
                                   {"code", Valeur("")},
                                   {"designation", Valeur("")},
                                   {"unite", Valeur("")},
                                   {"quantiteSaisie", Valeur("")},
                                   {"origine", Valeur("saisie")},
                                   {"referencePlan", Valeur("")},
                                   {"note", Valeur("")}}),
                    champs);
}

// Default ligne record; its deduction flag starts false unless champs sets it.
Valeur nouvelleLigne(std::string_view id, std::string_view parent, const Valeur& champs) {
  return avecChamps(Valeur::objet({{"id", Valeur(id)},
                                   {"parent", Valeur(parent)},
                                   {"type", Valeur("ligne")},
                                   {"designation", Valeur("")},
                                   {"deduction", Valeur(false)},
                                   {"nombre", Valeur("")},
                                   {"longueur", Valeur("")},
                                   {"largeur", Valeur("")},
                                   {"hauteur", Valeur("")},
                                   {"formule", Valeur("")},
                                   {"referencePlan", Valeur("")},
                                   {"note", Valeur("")}}),
                    champs);
}

Ajout ajouterLot(const Valeur& metre, std::optional<std::string_view> selection, const GenerateurId& nouvelId) {
  // Climbs from the selection to the nearest lot (a ligne goes through its poste), stopping when
  // no record is found.
  const Valeur* lot = selection ? noeudDe(metre, *selection) : nullptr;
  while (lot && typeDe(*lot) != "lot") lot = noeudDe(metre, parentDe(*lot));
  std::string id = nouvelId();
  // With no lot found, the new lot goes to the end of the root list.
  if (!lot) {
    std::size_t fin = enfantsDe(metre, kRacine).size();
    Valeur n = nouveauLot(id, kRacine, Valeur::objet({{"code", Valeur(codeSuivant(metre, kRacine, fin))}}));
    return {id, inserer(metre, n, fin)};
  }
  Position p = localiser(metre, texteDe(*lot, "id"));
  // The code is computed for the slot right after the selected lot, before insertion, so that lot
  // counts among the siblings before it.
  Valeur n = nouveauLot(id, p.parent, Valeur::objet({{"code", Valeur(codeSuivant(metre, p.parent, p.index + 1))}}));
  return {id, inserer(metre, n, p.index + 1)};
}

Ajout ajouterPoste(const Valeur& metre, std::optional<std::string_view> selection, const GenerateurId& nouvelId) {
  const Valeur* s = selection ? noeudDe(metre, *selection) : nullptr;
  std::string parent(kRacine);
  std::size_t index = enfantsDe(metre, kRacine).size();
  // A selected ligne stands for its poste.
  if (s && typeDe(*s) == "ligne") s = noeudDe(metre, parentDe(*s));
  // A selected lot receives the poste at its end; a selected poste gets it right after itself in
  // the same list; anything else appends it to the root.
  if (s && typeDe(*s) == "lot") {
    parent = texteDe(*s, "id");
    index = enfantsDe(metre, parent).size();
  } else if (s && typeDe(*s) == "poste") {
    Position p = localiser(metre, texteDe(*s, "id"));
    parent = p.parent;
    index = p.index + 1;
  }
  std::string id = nouvelId();
  Valeur n = nouveauPoste(id, parent, Valeur::objet({{"code", Valeur(codeSuivant(metre, parent, index))}}));
  return {id, inserer(metre, n, index)};
}

std::optional<Ajout> ajouterLigneMetre(const Valeur& metre, std::optional<std::string_view> selection,
                                       const GenerateurId& nouvelId, bool deduction) {
  const Valeur* s = selection ? noeudDe(metre, *selection) : nullptr;
  // Returns nullopt with no selection, and below for a selected lot, since a ligne only goes under
  // a poste.
  if (!s) return std::nullopt;
  std::string parent;
  std::size_t index = 0;
  if (typeDe(*s) == "poste") {
    parent = texteDe(*s, "id");
    index = enfantsDe(metre, parent).size();
  } else if (typeDe(*s) == "ligne") {
    // After a selected ligne, the new one takes the next slot under the same poste.
    Position p = localiser(metre, texteDe(*s, "id"));
    parent = p.parent;
    index = p.index + 1;
  } else {
    return std::nullopt;
  }
  std::string id = nouvelId();
  Valeur n = nouvelleLigne(id, parent, Valeur::objet({{"deduction", Valeur(deduction)}}));
  return Ajout{id, inserer(metre, n, index)};
}

Valeur collerLignes(const Valeur& metre, std::string_view poste, const Valeur& changements, const Valeur& nouvelles,
                    const GenerateurId& nouvelId) {
  // The field changes are applied first; when the poste is missing or not a poste only they are
  // kept.
  Valeur m = modifierChamps(metre, changements);
  const Valeur* p = noeudDe(m, poste);
  if (!p || typeDe(*p) != "poste") return m;
  for (const Valeur& champs : nouvelles.elements()) {
    std::string id = nouvelId();
    Valeur ligne = nouvelleLigne(id, poste, Valeur::objet());
    // Only a ligne's own fields are taken, as for any field update.
    champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) {
      if (nom != "id" && nom != "parent" && nom != "type" && ligne.contient(nom)) ligne = ligne.avec(nom, v);
    });
    // Each pasted ligne gets a fresh id and goes to the end of the poste, in the order of
    // nouvelles.
    m = inserer(m, ligne, enfantsDe(m, poste).size());
  }
  return m;
}

// Pre-order, depth-first list of every id under id, id itself excluded; each stack entry is a
// child list in metre with the next index to visit.
std::vector<std::string> descendants(const Valeur& metre, std::string_view id) {
  std::vector<std::string> out;
  std::vector<std::pair<const std::vector<Valeur>*, std::size_t>> pile{{&enfantsDe(metre, id), 0}};
  while (!pile.empty()) {
    auto& [liste, i] = pile.back();
    if (i == liste->size()) {
      pile.pop_back();
      continue;
    }
    // The index is advanced before emplace_back, which may reallocate the stack and leave the
    // liste and i bindings dangling.
    std::string_view enfant = (*liste)[i++].texte();
    out.push_back(std::string(enfant));
    pile.emplace_back(&enfantsDe(metre, enfant), 0);
  }
  return out;
}

Valeur supprimerNoeud(const Valeur& metre, std::string_view id) {
  const Valeur* n = noeudDe(metre, id);
  // An unknown id leaves the metre unchanged.
  if (!n) return metre;
  std::string parent(parentDe(*n));
  Valeur noeuds = metre["noeuds"];
  Valeur enfants = metre["enfants"];
  // The node and all its descendants leave both maps, so no child list is left for a removed lot
  // or poste.
  std::vector<std::string> partants = descendants(metre, id);
  partants.emplace_back(id);
  for (const std::string& p : partants) {
    noeuds = noeuds.sans(p);
    enfants = enfants.sans(p);
  }
  // The parent is not among the removed ids, so its list is still there to drop the id from.
  Valeur liste = enfants[parent];
  if (auto i = indexDans(liste.elements(), id)) enfants = enfants.avec(parent, liste.retire(*i));
  return metre.avec("noeuds", noeuds).avec("enfants", enfants);
}

std::optional<Ajout> dupliquerNoeud(const Valeur& metre, std::string_view id, const GenerateurId& nouvelId) {
  if (!noeudDe(metre, id)) return std::nullopt;
  Position p = localiser(metre, id);
  Valeur m = metre;
  // Copies `source` under `parent` at `index`, then its children in order.
  std::function<std::string(std::string_view, const std::string&, std::size_t)> copier =
      [&](std::string_view source, const std::string& parent, std::size_t index) {
        std::string copie = nouvelId();
        const Valeur original = *noeudDe(metre, source);
        m = inserer(m, original.avec("id", Valeur(copie)).avec("parent", Valeur(parent)), index);
        const auto& enfants = enfantsDe(metre, source);
        // Each copied child keeps its position i in the fresh list of the copy it now belongs to.
        for (std::size_t i = 0; i < enfants.size(); ++i) copier(enfants[i].texte(), copie, i);
        return copie;
      };
  // The top copy goes right after the original; its id is returned with the new metre.
  std::string haut = copier(id, p.parent, p.index + 1);
  return Ajout{haut, m};
}

// Swaps the node with the sibling pas slots away rather than shifting the ones in between: pas = 2
// at index 0 of [a, b, c] gives [c, b, a]. A target outside the list leaves the metre unchanged.
Valeur deplacer(const Valeur& metre, std::string_view id, int pas) {
  const Valeur* n = noeudDe(metre, id);
  if (!n) return metre;
  Position p = localiser(metre, id);
  Valeur liste = listeDe(metre, p.parent);
  long long cible = static_cast<long long>(p.index) + pas;
  if (cible < 0 || cible >= static_cast<long long>(liste.elements().size()) || p.index >= liste.elements().size()) {
    return metre;
  }
  Valeur voisin = liste.elements()[static_cast<std::size_t>(cible)];
  Valeur moi = liste.elements()[p.index];
  liste = liste.avecElement(static_cast<std::size_t>(cible), moi).avecElement(p.index, voisin);
  return avecListe(metre, p.parent, liste);
}

// Moves a lot or poste to the end of the lot just before it in the same list; a ligne, the first
// item, or an item not preceded by a lot is left in place.
Valeur indenter(const Valeur& metre, std::string_view id) {
  const Valeur* n = noeudDe(metre, id);
  if (!n || typeDe(*n) == "ligne") return metre;
  Position p = localiser(metre, id);
  if (p.index == 0) return metre;
  const Valeur* precedent = noeudDe(metre, enfantsDe(metre, p.parent)[p.index - 1].texte());
  if (!precedent || typeDe(*precedent) != "lot") return metre;
  std::string lot(texteDe(*precedent, "id"));
  return rattacher(metre, id, lot, enfantsDe(metre, lot).size());
}

Valeur desindenter(const Valeur& metre, std::string_view id) {
  const Valeur* n = noeudDe(metre, id);
  // Lignes and root-level items cannot be outdented.
  if (!n || typeDe(*n) == "ligne" || parentDe(*n) == kRacine) return metre;
  const Valeur* lotParent = noeudDe(metre, parentDe(*n));
  if (!lotParent) return metre;
  Position p = localiser(metre, texteDe(*lotParent, "id"));
  // The node lands right after its former lot, in that lot's own parent list.
  return rattacher(metre, id, p.parent, p.index + 1);
}

Valeur modifierChamps(const Valeur& metre, const Valeur& changements) {
  Valeur noeuds = metre["noeuds"];
  for (const Valeur& changement : changements.elements()) {
    std::string_view id = texteDe(changement, "id");
    const Valeur* record = noeuds.trouver(id);
    // Changes for unknown ids, or for entries that are not objects, are skipped.
    if (!record || !record->estObjet()) continue;
    Valeur nouveau = *record;
    bool poste = typeDe(*record) == "poste";
    changement["champs"].pourChaqueMembre([&](const std::string& nom, const Valeur& v) {
      if (nom == "id" || nom == "parent" || nom == "type") return;
      // Only fields the record already has are set, except that a poste may also gain prestation
      // and natureQuantite; id, parent and type never change here.
      if (!record->contient(nom) && !(poste && (nom == "prestation" || nom == "natureQuantite"))) return;
      nouveau = nouveau.avec(nom, v);
    });
    // A typed quantity is, from then on, the user's own; an import names its origine itself.
    const Valeur& champs = changement["champs"];
    const Valeur* saisie = champs.trouver("quantiteSaisie");
    // Compared with the record before the change: origine goes back to "saisie" only when
    // quantiteSaisie really changes and the same change sets no origine.
    if (poste && saisie && !champs.contient("origine") && record->contient("quantiteSaisie") &&
        !((*record)["quantiteSaisie"] == *saisie)) {
      nouveau = nouveau.avec("origine", Valeur("saisie"));
    }
    noeuds = noeuds.avec(id, nouveau);
  }
  return metre.avec("noeuds", noeuds);
}

// Pre-order list of lots and postes with their depth (0 for root level); it descends only into
// lots, so lignes never appear.
std::vector<LigneSommaire> sommaire(const Valeur& metre) {
  std::vector<LigneSommaire> out;
  std::vector<std::pair<const std::vector<Valeur>*, std::size_t>> pile{{&enfantsDe(metre, kRacine), 0}};
  while (!pile.empty()) {
    auto& [liste, i] = pile.back();
    if (i == liste->size()) {
      pile.pop_back();
      continue;
    }
    std::string_view id = (*liste)[i++].texte();
    const Valeur* n = noeudDe(metre, id);
    if (!n || typeDe(*n) == "ligne") continue;
    // Depth is read before the lot's children are pushed: a lot under a root lot is at 1.
    out.push_back({std::string(id), std::string(typeDe(*n)), static_cast<int>(pile.size()) - 1, n});
    if (typeDe(*n) == "lot") pile.emplace_back(&enfantsDe(metre, id), 0);
  }
  return out;
}

// Nested arrays of lots with their children and, if asked, postes without their lignes; ids and
// other fields are dropped, and installation appears only when true.
Valeur extraireStructure(const Valeur& metre, bool inclurePostes) {
  std::function<Valeur(std::string_view)> elements = [&](std::string_view parent) {
    std::vector<Valeur> out;
    for (const Valeur& idv : enfantsDe(metre, parent)) {
      const Valeur* n = noeudDe(metre, idv.texte());
      if (!n) continue;
      std::string_view type = typeDe(*n);
      if (type == "lot") {
        std::vector<Membre> m{{"type", Valeur("lot")},
                              {"code", Valeur(texteDe(*n, "code"))},
                              {"designation", Valeur(texteDe(*n, "designation"))},
                              {"enfants", elements(idv.texte())}};
        if ((*n)["installation"].booleen()) m.emplace_back("installation", Valeur(true));
        out.push_back(Valeur::objet(std::move(m)));
      } else if (type == "poste" && inclurePostes) {
        out.push_back(Valeur::objet({{"type", Valeur("poste")},
                                     {"code", Valeur(texteDe(*n, "code"))},
                                     {"designation", Valeur(texteDe(*n, "designation"))},
                                     {"unite", Valeur(texteDe(*n, "unite"))},
                                     {"enfants", Valeur::tableau()}}));
      }
    }
    return Valeur::tableau(std::move(out));
  };
  return elements(kRacine);
}

// Rebuilds a metre from that nested form with fresh ids, keeping the element order within each
// parent.
Valeur construireDepuisStructure(const Valeur& racines, const GenerateurId& nouvelId) {
  Valeur m = metreVide();
  std::function<void(const Valeur&, const std::string&)> construire = [&](const Valeur& elements,
                                                                          const std::string& parent) {
    std::size_t i = 0;
    for (const Valeur& e : elements.elements()) {
      // An id is drawn even for an element that is neither a lot nor a poste; such an element is
      // then skipped without taking a slot.
      std::string id = nouvelId();
      if (typeDe(e) == "lot") {
        std::vector<Membre> champs{{"code", Valeur(texteDe(e, "code"))},
                                   {"designation", Valeur(texteDe(e, "designation"))}};
        if (e["installation"].booleen()) champs.emplace_back("installation", Valeur(true));
        m = inserer(m, nouveauLot(id, parent, Valeur::objet(std::move(champs))), i++);
        construire(e["enfants"], id);
      } else if (typeDe(e) == "poste") {
        m = inserer(m,
                    nouveauPoste(id, parent,
                                 Valeur::objet({{"code", Valeur(texteDe(e, "code"))},
                                                {"designation", Valeur(texteDe(e, "designation"))},
                                                {"unite", Valeur(texteDe(e, "unite"))}})),
                    i++);
      }
    }
  };
  construire(racines, std::string(kRacine));
  return m;
}

// Counts lots and postes at every depth; a poste's own children are not counted.
CompteStructure compterStructure(const Valeur& racines) {
  CompteStructure c;
  for (const Valeur& e : racines.elements()) {
    if (typeDe(e) == "lot") {
      CompteStructure sous = compterStructure(e["enfants"]);
      c.lots += 1 + sous.lots;
      c.postes += sous.postes;
    } else if (typeDe(e) == "poste") {
      c.postes += 1;
    }
  }
  return c;
}

// Throws DonneeInvalide for the first problem found: the shape of both maps, the root list, each
// record's type and field kinds, and child lists made only of ids present in noeuds.
void verifierMetre(const Valeur& metre) {
  auto invalide = [](const char* code, Parametres p = {}) { throw DonneeInvalide(code, std::move(p)); };
  if (!metre.estObjet()) invalide("metreInvalide.pasUnObjet");
  const Valeur& noeuds = metre["noeuds"];
  const Valeur& enfants = metre["enfants"];
  if (!noeuds.estObjet()) invalide("metreInvalide.noeudsManquants");
  if (!enfants.estObjet()) invalide("metreInvalide.enfantsManquants");
  if (!enfants[kRacine].estTableau()) invalide("metreInvalide.racineManquante");
  noeuds.pourChaqueMembre([&](const std::string& id, const Valeur& n) {
    if (!n.estObjet()) invalide("metreInvalide.noeudPasUnObjet", {{"id", id}});
    std::string_view type = typeDe(n);
    if (type != "lot" && type != "poste" && type != "ligne") {
      invalide("metreInvalide.typeInconnu", {{"id", id}, {"type", std::string(type)}});
    }
    n.pourChaqueMembre([&](const std::string& champ, const Valeur& v) {
      // deduction and installation must be booleans or null; every other field must be text or
      // null.
      bool booleen = champ == "deduction" || champ == "installation";
      if (booleen ? !(v.estBooleen() || v.estNull()) : !(v.estTexte() || v.estNull())) {
        invalide(booleen ? "metreInvalide.champPasUnBooleen" : "metreInvalide.champPasUnTexte",
                 {{"champ", champ}, {"id", id}});
      }
    });
  });
  enfants.pourChaqueMembre([&](const std::string& parent, const Valeur& liste) {
    if (!liste.estTableau()) invalide("metreInvalide.enfantsPasUneListe", {{"parent", parent}});
    for (const Valeur& e : liste.elements()) {
      if (!e.estTexte()) invalide("metreInvalide.enfantPasUnIdentifiant", {{"parent", parent}});
      if (!noeuds.contient(e.texte()))
        invalide("metreInvalide.enfantInconnu", {{"id", std::string(e.texte())}, {"parent", parent}});
    }
  });
}

}  // namespace ovrelia

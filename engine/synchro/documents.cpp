/*
 * Maps the workspace stores to synchronised documents and back. documentsLocaux reads the affaires
 * registry, each per-affaire store and the company-wide ressources, parametres and modeles into
 * one identifier map. appliquerDocuments writes such a map back store by store, limited to the
 * given types. Store fields go through fixerChamps, so a store whose content would not change is
 * left as it is. Rewriting take-off, price or resource data clears the workspace histories.
 */
#include "synchro/documents.hpp"

#include "workspace/magasins.hpp"
#include "workspace/parametres.hpp"

#include <algorithm>

namespace ovrelia {
namespace {

constexpr std::string_view kEntreprise = "entreprise";

// Per-affaire stores: one document per affaire under the store's field.
struct ParAffaire {
  const char* type;
  const char* magasin;
  const char* champ;
};
const std::vector<ParAffaire>& parAffaire() {
  // Built once, on the first call. Each per-affaire store contributes only the first of its
  // declared types.
  static const std::vector<ParAffaire> liste = [] {
    std::vector<ParAffaire> out;
    for (const DescriptionMagasin& m : listeDesMagasins()) {
      if (m.partage == Partage::ParAffaire) out.push_back({m.types.front().c_str(), m.nom, m.champ});
    }
    return out;
  }();
  return liste;
}

// The non-null documents of one type, as an object from key to content.
Valeur objetDuType(const Documents& documents, std::string_view type) {
  // The bar in the prefix keeps "affaire" from also matching "affaires-ordre|liste". The member
  // key is what follows the bar.
  std::string prefixe = std::string(type) + "|";
  std::vector<Membre> membres;
  for (auto it = documents.lower_bound(prefixe); it != documents.end() && it->first.starts_with(prefixe); ++it) {
    // Null contents mark deletions and are left out, so the store drops them.
    if (!it->second.estNull()) membres.emplace_back(it->first.substr(prefixe.size()), it->second);
  }
  return Valeur::objet(std::move(membres));
}

const Valeur* trouver(const Documents& documents, std::string_view id) {
  auto it = documents.find(id);
  // A null document counts as absent.
  return it == documents.end() || it->second.estNull() ? nullptr : &it->second;
}

// The creation order: the service's list, kept to ids that have a record and
// named once, then every other record.
Valeur ordreDuRegistre(const Valeur& affaires, const Valeur* liste) {
  std::vector<Valeur> ordre;
  std::set<std::string, std::less<>> vus;
  if (liste) {
    for (const Valeur& id : liste->elements()) {
      // Ids that are not text, have no record or are repeated are dropped. For example, the list
      // ["b","x","b"] with records a and b gives ["b"], and the loop below then appends "a",
      // giving ["b","a"].
      if (id.estTexte() && affaires.contient(id.texte()) && vus.insert(std::string(id.texte())).second)
        ordre.push_back(id);
    }
  }
  affaires.pourChaqueMembre([&](const std::string& id, const Valeur&) {
    if (vus.insert(id).second) ordre.emplace_back(id);
  });
  return Valeur::tableau(std::move(ordre));
}

bool concerne(const std::set<std::string, std::less<>>* types, std::initializer_list<std::string_view> lesSiens) {
  // A null set means every store is concerned.
  if (!types) return true;
  return std::any_of(lesSiens.begin(), lesSiens.end(), [&](std::string_view t) { return types->contains(t); });
}

}  // namespace

std::string identifiantDocument(std::string_view type, std::string_view cle) {
  std::string id(type);
  id += '|';
  id += cle;
  return id;
}

std::pair<std::string_view, std::string_view> typeEtCle(std::string_view identifiant) {
  std::size_t barre = identifiant.find('|');
  // For example, "parametres" gives ("parametres", ""), and "affaire|a|b" gives ("affaire",
  // "a|b").
  if (barre == std::string_view::npos) return {identifiant, {}};
  return {identifiant.substr(0, barre), identifiant.substr(barre + 1)};
}

const std::vector<std::string>& typesSynchronises() { return typesDeDocuments(); }

int rangDuType(std::string_view type) {
  const auto& types = typesSynchronises();
  auto it = std::find(types.begin(), types.end(), type);
  return it == types.end() ? -1 : static_cast<int>(it - types.begin());
}

const std::vector<std::string>& magasinsSynchronises() { return magasinsPartages(); }

Documents documentsLocaux(Espace& espace) {
  Documents docs;
  const Valeur& registre = espace.magasin("affaires").etat();
  registre["affaires"].pourChaqueMembre(
      [&](const std::string& id, const Valeur& record) { docs.emplace(identifiantDocument("affaire", id), record); });
  // A missing or non-array order becomes an empty array, so this document is always present.
  docs.emplace(identifiantDocument("affaires-ordre", "liste"),
               registre["ordre"].estTableau() ? registre["ordre"] : Valeur::tableau());
  for (const ParAffaire& m : parAffaire()) {
    espace.magasin(m.magasin).etat()[m.champ].pourChaqueMembre(
        [&](const std::string& id, const Valeur& doc) { docs.emplace(identifiantDocument(m.type, id), doc); });
  }
  // The company-wide stores give one document each under the key kEntreprise. ressources and
  // modeles contribute one field, while parametres contributes its whole state.
  docs.emplace(identifiantDocument("ressources", kEntreprise), espace.magasin("ressources").etat()["etat"]);
  docs.emplace(identifiantDocument("parametres", kEntreprise), espace.magasin("parametres").etat());
  docs.emplace(identifiantDocument("modeles", kEntreprise), espace.magasin("modeles").etat()["modeles"]);
  return docs;
}

namespace {

// Sets the store's fields, unless they already hold the same content: a
// store the service's data leaves as it was is neither written nor announced
// (at start the local documents are usually the service's, megabytes of them).
void fixerChamps(Magasin& magasin, std::vector<Membre> champs) {
  const Valeur& etat = magasin.etat();
  // The comparison covers only the given fields. Other fields of the store play no part in it.
  bool pareil = std::all_of(champs.begin(), champs.end(), [&](const Membre& c) { return etat[c.first] == c.second; });
  if (!pareil) magasin.fusionner(Valeur::objet(std::move(champs)));
}

}  // namespace

void appliquerDocuments(Espace& espace, const Documents& docs, const std::set<std::string, std::less<>>* types) {
  bool historiquesAVider = false;

  if (concerne(types, {"affaire", "affaires-ordre"})) {
    Valeur affaires = objetDuType(docs, "affaire");
    // The order is rebuilt against the records being applied, so it never names an affaire absent
    // from them.
    Valeur ordre = ordreDuRegistre(affaires, trouver(docs, identifiantDocument("affaires-ordre", "liste")));
    fixerChamps(espace.magasin("affaires"), {{"affaires", affaires}, {"ordre", ordre}});
  }
  for (const ParAffaire& m : parAffaire()) {
    if (!concerne(types, {m.type})) continue;
    fixerChamps(espace.magasin(m.magasin), {{m.champ, objetDuType(docs, m.type)}});
    // Among the per-affaire types, only metre and prix require the histories to be cleared.
    if (std::string_view(m.type) == "metre" || std::string_view(m.type) == "prix") historiquesAVider = true;
  }
  if (concerne(types, {"ressources"})) {
    const Valeur* r = trouver(docs, identifiantDocument("ressources", kEntreprise));
    // An organisation without a company record starts as a first start does.
    fixerChamps(espace.magasin("ressources"), {{"etat", r ? *r : ressourcesPremierDemarrage(espace.ports())}});
    historiquesAVider = true;
  }
  if (concerne(types, {"parametres"})) {
    const Valeur* p = trouver(docs, identifiantDocument("parametres", kEntreprise));
    Valeur defauts = parametresParDefaut();
    // Stored parameters are combined with the defaults, and missing ones give the defaults.
    Valeur parametres = p ? fusionParametres(*p, defauts) : defauts;
    Magasin& magasin = espace.magasin("parametres");
    // Parameters replace the whole state, and only when it differs.
    if (!(magasin.etat() == parametres)) magasin.remplacer(parametres);
  }
  if (concerne(types, {"modeles"})) {
    const Valeur* m = trouver(docs, identifiantDocument("modeles", kEntreprise));
    fixerChamps(espace.magasin("modeles"), {{"modeles", m ? *m : Valeur::tableau()}});
  }
  // The workspace keeps the take-off, prices and resources histories
  // together; an undo must never bring back what the service replaced.
  if (historiquesAVider) espace.viderHistoriques();
}

// With no documents, every type is concerned: the stores receive empty objects or arrays,
// parameter defaults and first-start resources. Because ressources is always rewritten, the
// histories are cleared too.
void viderMagasins(Espace& espace) { appliquerDocuments(espace, Documents{}); }

}  // namespace ovrelia

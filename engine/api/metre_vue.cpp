/*
 * Builds the page's row-by-row view of one affaire's take-off. VuesMetre keeps one VueDuMetre per
 * affaire and feeds it the current document and lock on each request; the view bumps its revision
 * when either changes. preparer rebuilds node types and descendant counts only when the child
 * lists changed, and the flattened row order when the structure was rebuilt or the set of folded
 * nodes differs. Rows are rendered on demand, reusing each poste's quantity computation until the
 * poste, its child list or one of its lignes changes.
 */
#include "api/metre_vue.hpp"

#include "api/reponse.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/edition.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/unites.hpp"
#include "workspace/espace.hpp"

#include <algorithm>

namespace ovrelia {
namespace {

// Marks the root frame in construireOrdre, which owns no row and so sets no fin.
constexpr std::size_t kAucun = static_cast<std::size_t>(-1);

// One-letter type codes. An unknown type gets '?': construireStructure counts it as a poste, and
// it takes part in the order like a lot.
char codeDeType(std::string_view type) {
  if (type == "lot") return 'l';
  if (type == "poste") return 'p';
  if (type == "ligne") return 'g';
  return '?';
}

Valeur entier(std::size_t n) { return Valeur::entier(static_cast<long long>(n)); }

// A line's result with its failure's code and parameters beside the French message.
Valeur resultatLigneAvecCode(const ResultatLigne& r) {
  Valeur v = resultatLigneEnValeur(r);
  if (r.ok) return v;
  Message m = decoder(r.message);
  return v.avec("code", Valeur(m.code)).avec("parametres", parametresEnValeur(m.parametres));
}

}  // namespace

// The first call always takes the document, because the revision starts at 0. A later call with
// the very same value changes nothing, so the revision stays put.
void VueDuMetre::suivre(const Valeur& metre) {
  if (revision_ > 0 && metre_.memeValeur(metre)) return;
  metre_ = metre;
  ++revision_;
  // The order and the counts only depend on the child lists: an edit of a
  // record's fields keeps them.
  if (!base_["enfants"].memeValeur(metre_["enfants"])) {
    structureAJour_ = false;
    ordreAJour_ = false;
  }
}

void VueDuMetre::suivreVerrou(bool verrou) {
  if (verrou == verrou_) return;
  verrou_ = verrou;
  ++revision_;
}

// Returns null unless id is a poste. The kept computation is reused when the poste, its child list
// and every ligne, in order, are the same values. Otherwise every ligne is recomputed with the
// dimensions of the poste's unit. Children that are not lignes are skipped.
const VueDuMetre::CalculPoste* VueDuMetre::calculDuPoste(std::string_view id) {
  const Valeur* poste = noeudDe(metre_, id);
  if (!poste || typeDe(*poste) != "poste") return nullptr;
  const Valeur* trouvee = metre_["enfants"].trouver(id);
  Valeur enfants = trouvee ? *trouvee : Valeur::tableau();
  std::vector<Valeur> lignes;
  lignes.reserve(enfants.elements().size());
  for (const Valeur& e : enfants.elements()) {
    const Valeur* n = noeudDe(metre_, e.texte());
    if (n && typeDe(*n) == "ligne") lignes.push_back(*n);
  }
  auto it = calculs_.find(std::string(id));
  if (it != calculs_.end()) {
    const CalculPoste& c = it->second;
    bool memes = c.poste.memeValeur(*poste) && c.enfants.memeValeur(enfants) && c.lignes.size() == lignes.size();
    for (std::size_t i = 0; memes && i < lignes.size(); ++i) memes = c.lignes[i].memeValeur(lignes[i]);
    if (memes) return &c;
  }
  CalculPoste c{*poste, enfants, std::move(lignes), {}, {}};
  const std::vector<Dimension>& dimensions = dimensionsDeUnite(texteDe(*poste, "unite"));
  std::vector<const Valeur*> refs;
  for (const Valeur& l : c.lignes) {
    refs.push_back(&l);
    c.resultatsLignes.insert_or_assign(std::string(texteDe(l, "id")), quantiteLigne(l, dimensions));
  }
  c.resultat = quantitePoste(*poste, refs);
  return &(calculs_[std::string(id)] = std::move(c));
}

void VueDuMetre::construireStructure() {
  base_ = metre_;
  types_.clear();
  comptes_.clear();
  const Valeur& noeuds = base_["noeuds"];
  types_.reserve(noeuds.nombreDeMembres());
  noeuds.pourChaqueMembre([&](const std::string& id, const Valeur& n) { types_.emplace(id, codeDeType(typeDe(n))); });

  // Lots and postes in depth-first order, then their counts from the leaves up.
  std::vector<std::string_view> ordre;
  // The depth-first walk uses an explicit stack. A node already in comptes_ is skipped, so
  // duplicates and cycles are visited once; lignes and unknown ids get no entry.
  std::vector<std::string_view> pile;
  for (const Valeur& id : enfantsDe(base_, kRacine)) pile.push_back(id.texte());
  while (!pile.empty()) {
    std::string_view id = pile.back();
    pile.pop_back();
    auto t = types_.find(id);
    if (t == types_.end() || t->second == 'g' || comptes_.count(id)) continue;
    comptes_.emplace(t->first, Comptes{});
    ordre.push_back(t->first);
    for (const Valeur& e : enfantsDe(base_, id)) pile.push_back(e.texte());
  }
  // Walking the order backwards handles children before their parents, so each sub-count is ready
  // when needed. Example: lot A holds poste P with 3 lignes and sub-lot B with one poste of 2
  // lignes. Then B is {0,1,2} and A is {1 sub-lot, 2 postes, 5 lignes}.
  for (auto it = ordre.rbegin(); it != ordre.rend(); ++it) {
    Comptes c;
    for (const Valeur& e : enfantsDe(base_, *it)) {
      auto t = types_.find(e.texte());
      if (t == types_.end()) continue;
      if (t->second == 'g') {
        ++c.lignes;
        continue;
      }
      if (t->second == 'l') ++c.sousLots;
      else ++c.postes;
      auto sous = comptes_.find(e.texte());
      if (sous != comptes_.end()) {
        c.sousLots += sous->second.sousLots;
        c.postes += sous->second.postes;
        c.lignes += sous->second.lignes;
      }
    }
    comptes_[*it] = c;
  }
  structureAJour_ = true;
  // The row order reads types_, so a rebuilt structure always forces a new order.
  ordreAJour_ = false;
}

// Flattens the tree into rows, depth first, leaving out the children of folded ids; replies is
// sorted, which binary_search needs. Each row's depth is the stack height minus the root frame.
// Its fin starts at i+1 and, once its frame pops, becomes one past its last descendant. Example:
// root [A] with A [B,C] gives A=0, B=1, C=2 and A.fin=3.
void VueDuMetre::construireOrdre(const std::vector<std::string>& replies) {
  replies_ = replies;
  ordre_.clear();
  index_.clear();
  struct Cadre {
    const std::vector<Valeur>* liste;
    std::size_t position;
    std::size_t rangee;  // the row that owns the list, kAucun for the root
  };
  std::vector<Cadre> pile{{&enfantsDe(base_, kRacine), 0, kAucun}};
  while (!pile.empty()) {
    // The reference is taken afresh each turn, because push_back below may move the frames.
    Cadre& cadre = pile.back();
    if (cadre.position == cadre.liste->size()) {
      if (cadre.rangee != kAucun) ordre_[cadre.rangee].fin = ordre_.size();
      pile.pop_back();
      continue;
    }
    std::string_view id = (*cadre.liste)[cadre.position++].texte();
    auto t = types_.find(id);
    // A node listed twice (a damaged take-off) is shown once, which also ends any cycle.
    if (t == types_.end() || index_.count(id)) continue;
    const std::vector<Valeur>& enfants = enfantsDe(base_, id);
    std::size_t i = ordre_.size();
    int profondeur = static_cast<int>(pile.size()) - 1;
    ordre_.push_back({t->first, t->second, profondeur, i + 1, enfants.size()});
    index_.emplace(t->first, i);
    // A folded or childless node gets no frame, so its fin stays i+1: no rows shown beneath it.
    if (!enfants.empty() && !std::binary_search(replies_.begin(), replies_.end(), id)) pile.push_back({&enfants, 0, i});
  }
  ordreAJour_ = true;
}

// The folded list is sorted and deduplicated first, so a different order or a repeated id in the
// page's list does not force a new order.
void VueDuMetre::preparer(const std::vector<std::string>& replies) {
  if (!structureAJour_) construireStructure();
  std::vector<std::string> tries = replies;
  std::sort(tries.begin(), tries.end());
  tries.erase(std::unique(tries.begin(), tries.end()), tries.end());
  if (!ordreAJour_ || tries != replies_) construireOrdre(tries);
}

// A ligne gets its poste's unit and its own result from the poste's kept computation; a ligne
// whose parent is not a poste gets null for both. Lots and postes get their counts, and postes
// also their result.
Valeur VueDuMetre::rangeeEnValeur(const Rangee& r, const Valeur& noeud) {
  Valeur comptes;
  Valeur unitePoste;
  Valeur resultat;
  if (r.type == 'g') {
    const Valeur* poste = noeudDe(metre_, texteDe(noeud, "parent"));
    if (poste && typeDe(*poste) == "poste") {
      unitePoste = Valeur(texteDe(*poste, "unite"));
      if (const CalculPoste* c = calculDuPoste(texteDe(noeud, "parent"))) {
        auto it = c->resultatsLignes.find(std::string(r.id));
        if (it != c->resultatsLignes.end()) resultat = resultatLigneAvecCode(it->second);
      }
    }
  } else {
    auto c = comptes_.find(r.id);
    Comptes n = c == comptes_.end() ? Comptes{} : c->second;
    comptes = Valeur::objet({{"sousLots", Valeur::entier(n.sousLots)},
                             {"postes", Valeur::entier(n.postes)},
                             {"lignes", Valeur::entier(n.lignes)}});
    if (r.type == 'p') {
      if (const CalculPoste* c = calculDuPoste(r.id)) resultat = resultatPosteEnValeur(c->resultat);
    }
  }
  return Valeur::objet(
      {{"id", Valeur(r.id)},
       {"noeud", noeud},
       {"profondeur", Valeur::entier(r.profondeur)},
       {"enfants", entier(r.enfants)},
       {"comptes", comptes},
       {"unitePoste", unitePoste},
       {"resultat", resultat},
       {"edition", editionEnValeur(noeud, r.enfants, unitePoste.estTexte() ? unitePoste.texte() : "", verrou_)}});
}

Valeur VueDuMetre::etat(const std::vector<std::string>& replies) {
  preparer(replies);
  return Valeur::objet(
      {{"revision", Valeur::entier(revision_)}, {"verrou", Valeur(verrou_)}, {"total", entier(ordre_.size())}});
}

// Renders rows [debut, fin), clamped to the row count. If a record has vanished or changed type
// while the child lists stayed equal, the structure is rebuilt once and the range retried. On that
// second pass the rows gathered before any still-stale row are returned.
Valeur VueDuMetre::rangees(const std::vector<std::string>& replies, std::size_t debut, std::size_t fin) {
  preparer(replies);
  for (int essai = 0;; ++essai) {
    std::vector<Valeur> out;
    fin = std::min(fin, ordre_.size());
    bool perime = false;
    for (std::size_t i = debut; i < fin; ++i) {
      const Rangee& r = ordre_[i];
      const Valeur* n = noeudDe(metre_, r.id);
      // A record gone or retyped under unchanged child lists: the kept order no longer holds.
      if (!n || codeDeType(typeDe(*n)) != r.type) {
        perime = true;
        break;
      }
      out.push_back(rangeeEnValeur(r, *n));
    }
    if (perime && essai == 0) {
      structureAJour_ = false;
      preparer(replies);
      continue;
    }
    return Valeur::objet({{"revision", Valeur::entier(revision_)},
                          {"verrou", Valeur(verrou_)},
                          {"total", entier(ordre_.size())},
                          {"debut", entier(std::min(debut, ordre_.size()))},
                          {"rangees", Valeur::tableau(std::move(out))}});
  }
}

// Returns null for an unknown id. index and fin stay null when the node has no row, for instance
// when it lies under a folded node.
Valeur VueDuMetre::noeud(const std::vector<std::string>& replies, std::string_view id) {
  preparer(replies);
  const Valeur* n = noeudDe(metre_, id);
  if (!n) return Valeur();
  std::string_view type = typeDe(*n);
  Valeur index;
  Valeur fin;
  auto i = index_.find(id);
  if (i != index_.end()) {
    index = entier(i->second);
    fin = entier(ordre_[i->second].fin);
  }
  std::vector<Valeur> ancetres;
  std::string_view parent = texteDe(*n, "parent");
  // The ancestor walk is bounded by the node count, so a parent cycle cannot loop forever.
  // Ancestors are listed nearest first.
  std::size_t garde = types_.size();
  while (!parent.empty() && parent != kRacine && garde-- > 0) {
    const Valeur* p = noeudDe(metre_, parent);
    if (!p) break;
    ancetres.emplace_back(parent);
    parent = texteDe(*p, "parent");
  }
  Position position = localiser(metre_, id);
  const std::vector<Valeur>& freres = enfantsDe(metre_, position.parent);
  Valeur precedent;
  // precedent is the previous sibling's type, null for a first child or a position outside the
  // sibling list.
  if (position.index > 0 && position.index <= freres.size()) {
    if (const Valeur* p = noeudDe(metre_, freres[position.index - 1].texte())) precedent = Valeur(typeDe(*p));
  }
  const std::vector<Valeur>& enfants = enfantsDe(metre_, id);
  // Here the depth is the ancestor count, found independently of the row order.
  Rangee r{id, codeDeType(type), static_cast<int>(ancetres.size()), 0, enfants.size()};
  return Valeur::objet({{"revision", Valeur::entier(revision_)},
                        {"verrou", Valeur(verrou_)},
                        {"index", index},
                        {"fin", fin},
                        {"rangee", rangeeEnValeur(r, *n)},
                        {"ancetres", Valeur::tableau(std::move(ancetres))},
                        {"rang", Valeur::objet({{"index", entier(position.index)},
                                                {"nombre", entier(freres.size())},
                                                {"precedent", precedent}})}});
}

// Lists the unit codes used by postes, most used first, with ties kept in unit-table order by
// stable_sort. Units not found in the table are ignored.
Valeur VueDuMetre::unitesUtilisees() const {
  const std::vector<Unite>& table = tableDesUnites();
  std::vector<int> usages(table.size(), 0);
  metre_["noeuds"].pourChaqueMembre([&](const std::string&, const Valeur& n) {
    if (typeDe(n) != "poste") return;
    const Unite* u = trouverUnite(texteDe(n, "unite"));
    if (u) ++usages[static_cast<std::size_t>(u - table.data())];
  });
  std::vector<std::size_t> ordre;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (usages[i] > 0) ordre.push_back(i);
  }
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return usages[a] > usages[b]; });
  std::vector<Valeur> codes;
  for (std::size_t i : ordre) codes.emplace_back(table[i].code);
  return Valeur::tableau(std::move(codes));
}

// The view is created on first request. Every call resyncs it with the current document and with
// the lock, which is on when the affaire is not modifiable.
VueDuMetre& VuesMetre::vue(Espace& espace, const std::string& affaire) {
  auto it = vues_.find(affaire);
  if (it == vues_.end()) it = vues_.emplace(affaire, VueDuMetre{}).first;
  it->second.suivre(espace.document("metre", affaire));
  it->second.suivreVerrou(!espace.estModifiable(affaire));
  return it->second;
}

}  // namespace ovrelia

#include "pricing/chiffrage.hpp"

#include "core/calc_error.hpp"
#include "core/index_par_id.hpp"
#include "core/liberation_differee.hpp"
#include "core/nombres.hpp"
#include "core/pays.hpp"
#include "pricing/commun.hpp"
#include "pricing/montants.hpp"
#include "pricing/prix_des_postes.hpp"
#include "pricing/ressources.hpp"

#include <unordered_set>

namespace ovrelia {
namespace {

using Plat = std::vector<std::pair<const std::string*, const Valeur*>>;

Plat aplatir(const Valeur& objet) {
  Plat p;
  p.reserve(objet.nombreDeMembres());
  objet.pourChaqueMembre([&](const std::string& nom, const Valeur& v) { p.emplace_back(&nom, &v); });
  return p;
}

std::vector<std::string_view> idsDe(const Plat& p) {
  std::vector<std::string_view> ids;
  ids.reserve(p.size());
  for (const auto& [id, v] : p) ids.emplace_back(*id);
  return ids;
}

// Walks two name-sorted member lists side by side and reports each member
// added (avant null), removed (apres null) or replaced by another value.
template <class F>
void comparer(const Plat& a, const Plat& b, F&& f) {
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i].first == b[j].first) {  // same shared block: unchanged
      ++i, ++j;
      continue;
    }
    if (i < a.size() && j < b.size() && memesOctets(*a[i].first, *b[j].first)) {
      if (!a[i].second->memeValeur(*b[j].second)) f(*a[i].first, a[i].second, b[j].second);
      ++i, ++j;
      continue;
    }
    if (j == b.size() || (i < a.size() && *a[i].first < *b[j].first)) {
      f(*a[i].first, a[i].second, nullptr);
      ++i;
    } else {
      f(*b[j].first, nullptr, b[j].second);
      ++j;
    }
  }
}

// A poste's documents go to the deferred release, not freed in the computation.
void jeterDocuments(PosteChiffre& p) {
  LiberationDifferee& corbeille = liberationDifferee();
  corbeille.jeter(std::move(p.noeud));
  corbeille.jeter(std::move(p.tarification));
  corbeille.jeter(std::move(p.ligneDqe));
}

}  // namespace

std::string deviseDesPrix(const Valeur& ressources, std::string_view affaire, const Valeur& parametres) {
  if (auto b = bibliothequeDuProjet(ressources, affaire)) {
    std::string_view d = texteDe(ressources["bibliotheques"][*b], "devise");
    if (!d.empty()) return std::string(d);
  }
  std::string_view d = texteDe(parametres, "devise");
  return d.empty() ? "XOF" : std::string(d);
}

Chiffrage::Chiffrage() = default;
Chiffrage::~Chiffrage() = default;

const PosteChiffre* Chiffrage::poste(std::string_view id) const {
  auto it = postes_.find(std::string(id));
  return it == postes_.end() ? nullptr : &it->second;
}

void Chiffrage::reconstruireArbre(const TrouverLotOuPoste& trouver) {
  // The rows are written over the old ones: their ids keep their texts' room.
  std::size_t lignes = 0;
  const Valeur& metre = entrees_.metre;
  struct Cadre {
    const std::vector<Valeur>* liste;
    std::size_t i;
    std::size_t lot;
  };
  std::vector<Cadre> pile{{&enfantsDe(metre, kRacine), 0, std::string::npos}};
  std::unordered_set<std::string_view> lotsVus;
  while (!pile.empty()) {
    Cadre& c = pile.back();
    if (c.i == c.liste->size()) {
      if (c.lot != std::string::npos) arbre_[c.lot].fin = lignes;
      pile.pop_back();
      continue;
    }
    std::string_view id = (*c.liste)[c.i++].texte();
    const auto [n, type, entree] = trouver(id);
    if (!n || (type != "lot" && type != "poste")) continue;
    bool lot = type == "lot";
    if (lot && !lotsVus.insert(id).second) continue;  // a malformed tree holding a lot twice
    LigneArbre& l = lignes < arbre_.size() ? arbre_[lignes] : arbre_.emplace_back();
    ++lignes;
    std::string texte = std::move(l.id);
    l = LigneArbre{};
    l.id = std::move(texte);
    l.id.assign(id);
    l.lot = lot;
    l.profondeur = static_cast<int>(pile.size()) - 1;
    l.noeud = n;
    l.entree = entree;
    if (lot) pile.push_back({&enfantsDe(metre, id), 0, lignes - 1});
  }
  arbre_.resize(lignes);
}

void Chiffrage::actualiser(const EntreesChiffrage& e) {
  const bool nouvelleAffaire = premier_ || e.affaire != entrees_.affaire;
  const bool metreChange = nouvelleAffaire || !e.metre.memeValeur(entrees_.metre);
  const bool contexteChange = nouvelleAffaire || !e.ressources.memeValeur(entrees_.ressources) ||
                              !e.parametres.memeValeur(entrees_.parametres) ||
                              !(e.prix["majorationMateriaux"] == entrees_.prix["majorationMateriaux"]);
  const bool kChange = contexteChange || !(e.prix["k"] == entrees_.prix["k"]) ||
                       !(e.prix["beneficeLots"] == entrees_.prix["beneficeLots"]) ||
                       !(e.prix["gel"] == entrees_.prix["gel"]);
  const bool autreChange = !e.prix.memeValeur(entrees_.prix) || !e.fiche.memeValeur(entrees_.fiche);
  if (!metreChange && !contexteChange && !kChange && !autreChange) return;

  // What this computation replaces is released later (see liberation_differee.hpp);
  // what an earlier one left and the page has not released yet goes now.
  LiberationDifferee& corbeille = liberationDifferee();
  corbeille.liberer();
  // The old documents stay alive until the comparison below is done.
  EntreesChiffrage anciennes = std::move(entrees_);
  entrees_ = e;
  premier_ = false;
  ++generation_;
  if (nouvelleAffaire) {
    for (auto& [id, p] : postes_) jeterDocuments(p);
    postes_.clear();
  }

  // Many postes to measure again (more than 64 changed): the nodes and the
  // child lists are indexed once.
  Plat noeuds, enfants;
  IndexParId indexNoeuds, indexListes;
  // Every poste measured again: the whole take-off's computation, which reads
  // each record once in the order it is stored, does it faster than poste
  // after poste; each poste then takes its results from it. Its index of lots
  // and postes is then all the tree walk and K look up.
  std::optional<CalculMetre> quantites;
  const TrouverNoeud noeud = [&](std::string_view id) -> const Valeur* {
    if (quantites) {
      const LotOuPoste n = quantites->lotOuPoste(id);
      return n.noeud ? n.noeud : noeudDe(entrees_.metre, id);
    }
    if (indexNoeuds.vide()) return noeudDe(entrees_.metre, id);
    std::ptrdiff_t i = indexNoeuds.position(id);
    return i < 0 ? nullptr : noeuds[static_cast<std::size_t>(i)].second;
  };
  static const Valeur sansListe;
  auto enfantsDuPoste = [&](std::string_view id) -> const std::vector<Valeur>& {
    if (indexListes.vide()) return enfantsDe(entrees_.metre, id);
    std::ptrdiff_t i = indexListes.position(id);
    return (i < 0 ? sansListe : *enfants[static_cast<std::size_t>(i)].second).elements();
  };

  std::unordered_set<std::string> sales;
  bool toutSale = nouvelleAffaire;
  bool lotsChanges = nouvelleAffaire;
  if (metreChange) {
    // Most of the take-off replaced (a sync bringing it whole again): every
    // poste is measured again anyway, and comparing node by node would read
    // the whole old document once more. A small take-off is compared: one
    // edit may change most of its few blocks, and comparing it costs little.
    const Valeur& noeudsApres = entrees_.metre["noeuds"];
    const std::size_t taille = noeudsApres.nombreDeMembres();
    if (taille > 256 && noeudsApres.membresPartages(anciennes.metre["noeuds"]) * 2 < taille) {
      toutSale = lotsChanges = true;
    }
    if (!toutSale) {
      noeuds = aplatir(noeudsApres);
      enfants = aplatir(entrees_.metre["enfants"]);
      struct Changement {
        const std::string* id;
        const Valeur* avant;
        const Valeur* apres;
      };
      std::vector<Changement> changements;
      comparer(aplatir(anciennes.metre["noeuds"]), noeuds,
               [&](const std::string& id, const Valeur* avant, const Valeur* apres) {
                 changements.push_back({&id, avant, apres});
               });
      if (changements.size() * 2 > noeuds.size()) toutSale = lotsChanges = true;
      for (std::size_t i = 0; !toutSale && i < changements.size(); ++i) {
        for (const Valeur* n : {changements[i].avant, changements[i].apres}) {
          if (!n) continue;
          std::string_view type = typeDe(*n);
          if (type == "poste") sales.insert(*changements[i].id);
          else if (type == "ligne") sales.emplace(texteDe(*n, "parent"));
          else lotsChanges = true;
        }
      }
      if (!toutSale) {
        comparer(aplatir(anciennes.metre["enfants"]), enfants,
                 [&](const std::string& id, const Valeur*, const Valeur*) { sales.insert(id); });
      }
    }
    if (toutSale) {
      quantites = calculerMetre(entrees_.metre);
    } else if (sales.size() > 64) {
      indexNoeuds = IndexParId(idsDe(noeuds));
      indexListes = IndexParId(idsDe(enfants));
    }
    reconstruireArbre([&](std::string_view id) -> NoeudTrouve {
      if (quantites) {  // the computation knows which are postes and which lots
        const LotOuPoste n = quantites->lotOuPoste(id);
        if (n.noeud) return {n.noeud, n.lot ? "lot" : "poste", n.lot ? LigneArbre::kHorsCalcul : n.entree};
      }
      const Valeur* n = noeud(id);
      return {n, n ? typeDe(*n) : std::string_view(), LigneArbre::kHorsCalcul};
    });
  }
  if (contexteChange) {
    prixProjet_ =
        std::make_unique<PrixProjet>(entrees_.ressources, entrees_.affaire, entrees_.prix, entrees_.parametres);
    debourse_ = std::make_unique<CalculDebourse>(*prixProjet_);
  }
  const bool toutReprix = kChange || lotsChanges;
  const ReglageArrondi arrondi = arrondiDe(entrees_.parametres["arrondi"]);
  const Valeur& kEntreprise = entrees_.parametres["k"];
  const Valeur& tarifs = entrees_.prix["postes"];
  const bool gele = entrees_.prix["gel"].estObjet();
  static const Valeur kNull;
  PrixDesPostes prix(entrees_.prix, kEntreprise, *debourse_, arrondi, noeud);

  // One poste brought up to date: its quantity, taken from the whole
  // take-off's computation when there is one, and its price.
  std::vector<const Valeur*> lignes;
  auto actualiserPoste = [&](const LigneArbre& l, const ResultatPoste* mesure, const Valeur* tarif) -> PosteChiffre* {
    auto [it, nouveau] = postes_.try_emplace(l.id);
    PosteChiffre& p = it->second;
    if (!nouveau && p.generationVue == generation_) return &p;  // a malformed tree listing it twice
    if (nouveau) p.id = l.id;
    p.generationVue = generation_;
    const bool remesure = nouveau || toutSale || !p.noeud.memeValeur(*l.noeud) || sales.count(l.id);
    if (remesure) {
      corbeille.jeter(std::move(p.noeud));
      p.noeud = *l.noeud;
      if (mesure) {
        p.quantite = *mesure;
      } else {
        lignes.clear();
        for (const Valeur& enfant : enfantsDuPoste(l.id)) {
          const Valeur* n = noeud(enfant.texte());
          if (n && typeDe(*n) == "ligne") lignes.push_back(n);
        }
        p.quantite = quantitePoste(p.noeud, lignes);
      }
      p.version = ++compteur_;
    }
    const Valeur& t = tarif ? *tarif : kNull;
    // Priced again with its record (its parent, its profit's lot) or its lignes.
    if (remesure || toutReprix || !p.tarification.memeValeur(t)) {
      corbeille.jeter(std::move(p.tarification));
      p.tarification = t;
      // The take-off's computation read the parent with the record.
      const std::string_view parent = quantites && l.entree < quantites->parentsDesPostes.size()
                                          ? quantites->parentsDesPostes[l.entree]
                                          : texteDe(*l.noeud, "parent");
      p.calcul = gele ? calculPoste(entrees_.prix, l.id, entrees_.metre, kEntreprise, *debourse_, arrondi)
                      : prix.chiffrer(parent, t);
      p.version = ++compteur_;
    }
    return &p;
  };
  if (quantites) {
    // Postes in id order, that of their records in memory once stored, each
    // with its pricing entry found by walking both in that order.
    const auto& mesures = quantites->postes.entrees();
    std::vector<const LigneArbre*> dansLArbre(mesures.size(), nullptr);
    for (const LigneArbre& l : arbre_) {
      if (!l.lot && l.entree < mesures.size()) dansLArbre[l.entree] = &l;
    }
    std::vector<PosteChiffre*> chiffres(mesures.size(), nullptr);
    std::size_t k = 0;
    tarifs.pourChaqueMembre([&](const std::string& id, const Valeur& t) {
      for (; k < mesures.size() && mesures[k].id <= std::string_view(id); ++k) {
        if (dansLArbre[k])
          chiffres[k] = actualiserPoste(*dansLArbre[k], &mesures[k].resultat, mesures[k].id == id ? &t : nullptr);
      }
    });
    for (; k < mesures.size(); ++k) {
      if (dansLArbre[k]) chiffres[k] = actualiserPoste(*dansLArbre[k], &mesures[k].resultat, nullptr);
    }
    for (LigneArbre& l : arbre_) {
      if (l.lot) continue;
      l.poste = l.entree < chiffres.size() ? chiffres[l.entree] : actualiserPoste(l, nullptr, tarifs.trouver(l.id));
    }
  } else {
    for (LigneArbre& l : arbre_) {
      if (!l.lot) l.poste = actualiserPoste(l, nullptr, tarifs.trouver(l.id));
    }
  }
  if (metreChange) {
    for (auto it = postes_.begin(); it != postes_.end();) {
      if (it->second.generationVue == generation_) {
        ++it;
        continue;
      }
      jeterDocuments(it->second);
      it = postes_.erase(it);
    }
  }
  calculerMontants(nouvelleAffaire);
  for (Valeur* v :
       {&anciennes.metre, &anciennes.prix, &anciennes.ressources, &anciennes.parametres, &anciennes.fiche}) {
    corbeille.jeter(std::move(*v));
  }
  // The take-off's computation (40 000 results) is freed later too.
  if (quantites) corbeille.jeter(std::make_shared<const CalculMetre>(std::move(*quantites)));
}

void Chiffrage::calculerMontants(bool tout) {
  TotauxDqe t;
  t.devise = deviseDesPrix(entrees_.ressources, entrees_.affaire, entrees_.parametres);
  t.decimales = decimalesDevise(t.devise);
  if (t.decimales != dqe_.decimales) tout = true;
  t.tauxTva = tvaEnVigueur(entrees_.prix, texteNombre(entrees_.parametres["tva"]));
  t.document = packDuPays(texteDe(entrees_.fiche, "pays"), t.devise).document;

  // Sums in 128 bits while the amounts fit, which is the value Decimal's
  // additions give; otherwise taken again by those additions, in order.
  struct Somme {
    SommeCourte courte;
    bool court = true;
    void ajouter(const Decimal& m) {
      if (court) court = courte.ajouter(m);
    }
  };
  auto sommeDe = [&](const Somme& somme, std::size_t debut, std::size_t fin) {
    if (somme.court) return somme.courte.valeur();
    Decimal s;
    for (std::size_t i = debut; i < fin; ++i) {
      if (!arbre_[i].lot && arbre_[i].poste->montant) s += *arbre_[i].poste->montant;
    }
    return s;
  };
  Somme total;
  std::vector<Somme> sousTotaux(arbre_.size());
  std::vector<std::size_t> ouverts;
  auto fermer = [&](std::size_t o) {
    arbre_[o].sousTotal = sommeDe(sousTotaux[o], o + 1, arbre_[o].fin);
    ouverts.pop_back();
  };
  for (std::size_t i = 0; i < arbre_.size(); ++i) {
    while (!ouverts.empty() && arbre_[ouverts.back()].fin <= i) fermer(ouverts.back());
    LigneArbre& l = arbre_[i];
    if (l.lot) {
      l.aMontant = false;
      l.incomplets = 0;
      ouverts.push_back(i);
      continue;
    }
    PosteChiffre& p = *l.poste;
    if (tout || p.versionMontant != p.version) {
      p.montant.reset();
      p.erreurMontant.clear();
      if (p.quantite.quantite && p.calcul.prix) {
        try {
          p.montant = montantPoste(*p.quantite.quantite, p.calcul.prix->pu, t.decimales);
        } catch (const CalcError& e) {
          p.erreurMontant = e.what();
        }
      }
      p.version = ++compteur_;
      p.versionMontant = p.version;
    }
    ++t.postes;
    if (p.quantite.quantite && p.quantite.quantite->isZero()) ++t.quantitesNulles;
    if (!p.erreurMontant.empty() && t.erreur.empty()) t.erreur = p.erreurMontant;
    if (p.montant) {
      total.ajouter(*p.montant);
      for (std::size_t o : ouverts) {
        sousTotaux[o].ajouter(*p.montant);
        arbre_[o].aMontant = true;
      }
    } else {
      ++t.incomplets;
      if (!p.quantite.quantite) ++t.sansQuantite;
      else if (p.calcul.kImpossible) ++t.kImpossibles;
      else if (p.erreurMontant.empty()) ++t.sansPrix;
      for (std::size_t o : ouverts) ++arbre_[o].incomplets;
    }
  }
  while (!ouverts.empty()) fermer(ouverts.back());
  t.totalHt = sommeDe(total, 0, arbre_.size());
  if (t.erreur.empty()) {
    try {
      auto taux = pourcentage(t.tauxTva);
      t.tva = tvaSurTotal(t.totalHt, taux.value_or(Decimal(0)), t.decimales);
      t.totalTtc = t.totalHt + t.tva;
      t.disponible = true;
    } catch (const CalcError& e) {
      t.erreur = e.what();
    }
  }
  dqe_ = std::move(t);
}

}  // namespace ovrelia

#include "takeoff/quantites.hpp"

#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/formule_courte.hpp"
#include "core/index_par_id.hpp"
#include "core/nombres.hpp"
#include "core/octets.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace ovrelia {
namespace {

bool estVide(std::string_view s) { return trimmed(s).empty(); }

std::string_view texteSeul(const Valeur& v) { return v.estTexte() ? std::string_view(v.texte()) : std::string_view(); }

// The fields a ligne's quantity depends on, read in one pass over its record
// (cheaper than one lookup per field on every ligne of a large take-off).
struct ChampsLigne {
  std::string_view formule, nombre;
  std::string_view dimensions[3];  // by Dimension: longueur, largeur, hauteur
  std::string_view unite;          // a poste's
  std::string_view parent;         // a poste's
  bool deduction = false;
};

// The node's type, and a ligne's fields, in one pass over its record.
std::string_view lireNoeud(const Valeur& noeud, ChampsLigne& c) {
  std::string_view type;
  noeud.pourChaqueMembre([&](const std::string& nom, const Valeur& v) {
    switch (nom.size()) {
      case 4:
        if (memesOctets(nom, "type")) type = texteSeul(v);
        break;
      case 5:
        if (memesOctets(nom, "unite")) c.unite = texteSeul(v);
        break;
      case 6:
        if (memesOctets(nom, "nombre")) c.nombre = texteSeul(v);
        else if (memesOctets(nom, "parent")) c.parent = texteSeul(v);
        break;
      case 7:
        if (memesOctets(nom, "formule")) c.formule = texteSeul(v);
        else if (memesOctets(nom, "largeur")) c.dimensions[static_cast<int>(Dimension::Largeur)] = texteSeul(v);
        else if (memesOctets(nom, "hauteur")) c.dimensions[static_cast<int>(Dimension::Hauteur)] = texteSeul(v);
        break;
      case 8:
        if (memesOctets(nom, "longueur")) c.dimensions[static_cast<int>(Dimension::Longueur)] = texteSeul(v);
        break;
      case 9:
        if (memesOctets(nom, "deduction")) c.deduction = v.booleen();
        break;
      default: break;
    }
  });
  return type;
}

ChampsLigne lireLigne(const Valeur& ligne) {
  ChampsLigne c;
  lireNoeud(ligne, c);
  return c;
}

// Writes into `r`, a result as it is default-built: the computation fills
// each entry of its table in place.
void calculerLigneDans(const ChampsLigne& c, const std::vector<Dimension>& dimensions, ResultatLigne& r) {
  if (c.formule.empty() && dimensions.size() <= 3) {
    // Most lignes: a count and dimensions as plain short numbers, multiplied exactly in 128 bits.
    std::string_view facteurs[4];
    std::size_t n = 0;
    facteurs[n++] = c.nombre.empty() ? std::string_view("1") : c.nombre;
    for (Dimension d : dimensions) facteurs[n++] = c.dimensions[static_cast<int>(d)];
    if (auto p = produitCourt(facteurs, n)) {
      r.ok = true;
      r.quantite.fixerCourt(c.deduction || p->negatif, p->coefficient, p->exposant);
      return;
    }
  } else if (!c.formule.empty() && evaluerFormuleCourteDans(c.formule, r.quantite, c.deduction)) {
    r.ok = true;  // the formulas estimators type most
    return;
  }
  try {
    // Unreadable numbers and formulas are reported without a throw.
    auto invalide = [&](std::string message) {
      r.erreur = "invalide";
      r.message = std::move(message);
    };
    Decimal valeur;
    if (!estVide(c.formule)) {
      std::string erreur;
      auto lue = evaluerFormule(c.formule, erreur);
      if (!lue) return invalide(std::move(erreur));
      valeur = std::move(*lue);
    } else {
      NombreLu nombre = lireNombreSaisi(c.nombre);
      if (!nombre.erreur.empty()) return invalide(std::move(nombre.erreur));
      valeur = nombre.valeur.value_or(Decimal(1));
      for (Dimension d : dimensions) {
        NombreLu facteur = lireNombreSaisi(c.dimensions[static_cast<int>(d)]);
        if (!facteur.erreur.empty()) return invalide(std::move(facteur.erreur));
        if (!facteur.valeur) {
          r.erreur = "incomplet";
          r.dimension = d;
          r.message = std::string("Dimension manquante : ") + nomDimension(d);
          return;
        }
        valeur *= *facteur.valeur;
      }
    }
    r.ok = true;
    r.quantite = c.deduction ? -valeur.abs() : std::move(valeur);
  } catch (const CalcError& e) {
    r.erreur = "invalide";
    r.message = e.what();
  }
}

ResultatLigne calculerLigne(const ChampsLigne& c, const std::vector<Dimension>& dimensions) {
  ResultatLigne r;
  calculerLigneDans(c, dimensions, r);
  return r;
}

ResultatPoste agreger(const Valeur& poste, const std::vector<const ResultatLigne*>& lignes) {
  ResultatPoste r;
  if (!lignes.empty()) {
    // Short quantities are summed exactly in 128 bits; otherwise with Decimal's addition.
    SommeCourte courte;
    bool court = true;
    for (const ResultatLigne* l : lignes) {
      if (l->ok) court = court && courte.ajouter(l->quantite);
      else ++r.lignesEnErreur;
    }
    if (court) {
      r.quantite = courte.valeur();
    } else {
      Decimal somme;
      for (const ResultatLigne* l : lignes) {
        if (l->ok) somme += l->quantite;
      }
      r.quantite = std::move(somme);
    }
    r.origine = "calculee";
    return r;
  }
  std::string_view saisie = texteDe(poste, "quantiteSaisie");
  if (estVide(saisie)) return r;
  std::string_view origine = texteDe(poste, "origine");
  r.origine = origine.empty() ? "saisie" : std::string(origine);
  try {
    r.quantite = nombreSaisi(saisie);
  } catch (const CalcError&) {
    r.quantite.reset();
  }
  return r;
}

struct NoeudVu {
  std::string_view id;
  const Valeur* noeud;
  std::uint64_t prefixe;                               // of a poste's id (`prefixeId`), to find its list
  ChampsLigne champs{};                                // for a ligne
  const std::vector<Dimension>* dimensions = nullptr;  // of a poste's unit
};

// Copies of short texts, packed in blocks that never move (views into them
// stay valid). A ligne's fields are copied while its record is read, so that
// computing it later reads these packed copies in order rather than its
// record again, long out of cache.
class CopiesDeTextes {
 public:
  std::string_view copier(std::string_view t) {
    if (t.empty()) return {};
    if (reste_ < t.size()) nouveauBloc(t.size());
    char* d = blocs_.back().get() + (tailleBloc_ - reste_);
    copierCourt(d, t.data(), t.size());
    reste_ -= t.size();
    return {d, t.size()};
  }
  void copierChamps(ChampsLigne& c) {
    c.formule = copier(c.formule);
    c.nombre = copier(c.nombre);
    for (std::string_view& d : c.dimensions) d = copier(d);
  }

 private:
  void nouveauBloc(std::size_t auMoins) {
    tailleBloc_ = std::max<std::size_t>(auMoins, std::size_t{64} * 1024);
    blocs_.emplace_back(new char[tailleBloc_]);
    reste_ = tailleBloc_;
  }
  std::vector<std::unique_ptr<char[]>> blocs_;
  std::size_t tailleBloc_ = 0, reste_ = 0;
};

// Child lists by id, in id order like the postes: each poste finds its own by
// walking both side by side.
struct ListeVue {
  std::string_view id;
  std::uint64_t prefixe;
  const Valeur* liste;
};

bool memeListe(const Valeur* a, const Valeur* b) {
  if (!a || !b) return a == b;
  return a->memeValeur(*b);
}

constexpr std::uint32_t kAucunPoste = UINT32_MAX;

// What the computation gathers about a poste before its sum.
struct PosteVu {
  const Valeur* liste = nullptr;                       // its child ids, if any
  std::size_t premiere = 0;                            // where its lignes' positions start in the computation's list
  std::size_t lignes = 0;                              // how many of its children are lignes
  const ResultatDe<ResultatPoste>* avant = nullptr;    // the earlier result, when it stands
  const std::vector<Dimension>* dimensions = nullptr;  // of its unit, when computed again
  bool enDouble = false;                               // lists a ligne another poste (or itself) lists too
  SommeCourte somme;                                   // of its lignes' quantities, while short
  bool court = true;
  int lignesEnErreur = 0;
};

// Appends the positions among the lignes of the children of a list that are lignes, in list order.
// Looked up a batch at a time (see IndexParId::positions).
void positionsDesLignes(const Valeur* liste, const IndexParId& index, std::vector<std::size_t>& positions) {
  if (!liste) return;
  const std::vector<Valeur>& enfants = liste->elements();
  std::string_view ids[IndexParId::kLot];
  std::ptrdiff_t trouvees[IndexParId::kLot];
  for (std::size_t debut = 0; debut < enfants.size(); debut += IndexParId::kLot) {
    const std::size_t n = std::min(IndexParId::kLot, enfants.size() - debut);
    for (std::size_t j = 0; j < n; ++j) ids[j] = enfants[debut + j].texte();
    index.positions(ids, n, trouvees);
    for (std::size_t j = 0; j < n; ++j) {
      if (trouvees[j] >= 0) positions.push_back(static_cast<std::size_t>(trouvees[j]));
    }
  }
}

// A poste's result from its lignes taken in list order (`positions`):
// `resultat(i)` gives the result of the ligne at position i, or computes it.
template <class ResultatDeLigne>
ResultatPoste sommeDansLOrdre(const Valeur& poste, std::span<const std::size_t> positions, ResultatDeLigne&& resultat) {
  std::vector<ResultatLigne> calcules;
  calcules.reserve(positions.size());
  std::vector<const ResultatLigne*> refs;
  refs.reserve(positions.size());
  for (std::size_t i : positions) refs.push_back(resultat(i, calcules));
  return agreger(poste, refs);
}

}  // namespace

ResultatLigne quantiteLigne(const Valeur& ligne, std::string_view uniteDuPoste) {
  return quantiteLigne(ligne, dimensionsDeUnite(uniteDuPoste));
}

ResultatLigne quantiteLigne(const Valeur& ligne, const std::vector<Dimension>& dimensions) {
  return calculerLigne(lireLigne(ligne), dimensions);
}

ResultatPoste quantitePoste(const Valeur& poste, const std::vector<const Valeur*>& lignes) {
  const std::vector<Dimension>& dimensions = dimensionsDeUnite(texteDe(poste, "unite"));
  std::vector<ResultatLigne> resultats;
  resultats.reserve(lignes.size());
  for (const Valeur* l : lignes) resultats.push_back(quantiteLigne(*l, dimensions));
  std::vector<const ResultatLigne*> refs;
  for (const ResultatLigne& r : resultats) refs.push_back(&r);
  return agreger(poste, refs);
}

CalculMetre calculerMetre(const Valeur& metre, const CalculMetre* precedent) {
  CalculMetre calcul;
  calcul.metre = metre;
  const Valeur& noeuds = calcul.metre["noeuds"];
  const Valeur& listes = calcul.metre["enfants"];

  // Each record is read once, in id order, and the lignes' ids are indexed
  // while their texts are in cache.
  std::vector<NoeudVu> lignes, postes;
  lignes.reserve(noeuds.nombreDeMembres());
  IndexParId indexLignes;
  indexLignes.reserver(noeuds.nombreDeMembres(), noeuds.nombreDeMembres() * 36);  // ids are 36-byte UUIDs
  CopiesDeTextes copies;
  ChampsLigne champs;
  auto lire = [&](const std::string& id, const Valeur& noeud) {
    champs = ChampsLigne{};
    std::string_view type = lireNoeud(noeud, champs);
    if (memesOctets(type, "ligne")) {
      copies.copierChamps(champs);
      lignes.push_back({id, &noeud, 0, champs});
      indexLignes.ajouter(id);
    } else if (memesOctets(type, "poste")) {
      calcul.indexLotsEtPostes.ajouter(id);
      calcul.rangsLotsEtPostes.push_back(static_cast<std::uint32_t>(postes.size()));
      postes.push_back({id, &noeud, prefixeId(id), {}, &dimensionsDeUnite(champs.unite)});
      calcul.parentsDesPostes.push_back(champs.parent);
    } else if (memesOctets(type, "lot")) {
      calcul.indexLotsEtPostes.ajouter(id);
      calcul.rangsLotsEtPostes.push_back(CalculMetre::kRangLot | static_cast<std::uint32_t>(calcul.lots.size()));
      calcul.lots.emplace_back(id, &noeud);
    }
  };
  // A batch of records at a time: the size of each record's block is read
  // for all of them before any is read through, so that their cache misses
  // overlap instead of following one another.
  constexpr std::size_t kLot = 16;
  const std::string* ids[kLot];
  const Valeur* lus[kLot];
  std::size_t tailles[kLot];
  std::size_t enLot = 0;
  auto lireLeLot = [&] {
    for (std::size_t j = 0; j < enLot; ++j) tailles[j] = lus[j]->nombreDeMembres();
    for (std::size_t j = 0; j < enLot; ++j) {
      if (tailles[j] > 0) lire(*ids[j], *lus[j]);  // a record without members is of no type
    }
    enLot = 0;
  };
  noeuds.pourChaqueMembre([&](const std::string& id, const Valeur& noeud) {
    ids[enLot] = &id;
    lus[enLot] = &noeud;
    if (++enLot == kLot) lireLeLot();
  });
  lireLeLot();
  indexLignes.indexer();
  calcul.indexLotsEtPostes.indexer();

  std::vector<ListeVue> toutesLesListes;
  toutesLesListes.reserve(listes.nombreDeMembres());
  listes.pourChaqueMembre([&](const std::string& id, const Valeur& l) {
    toutesLesListes.push_back({id, prefixeId(id), &l});
  });
  std::size_t prochaineListe = 0;

  // Each poste's lignes, from its child list. A ligne is computed once, for
  // the poste that lists it (the last one, should two list it), in the pass
  // below that takes the lignes in id order: the order their records were
  // read in, and that of the results.
  std::vector<std::uint32_t> posteDe(lignes.size(), kAucunPoste);
  std::vector<std::uint32_t> entreeDe(lignes.size(), kAucunPoste);  // of each ligne in the results
  std::vector<PosteVu> infos(postes.size());
  std::vector<const ResultatDe<ResultatLigne>*> anciennes(precedent ? lignes.size() : 0, nullptr);
  std::vector<std::size_t> lignesDesPostes;  // each poste's lignes' positions, poste after poste
  lignesDesPostes.reserve(lignes.size());
  std::vector<const ResultatDe<ResultatLigne>*> anciennesDuPoste;
  for (std::size_t p = 0; p < postes.size(); ++p) {
    const NoeudVu& poste = postes[p];
    PosteVu& info = infos[p];
    // Lists with a smaller prefix are passed; among those with the same one
    // (rarely more than one) the poste's own has its very id.
    while (prochaineListe < toutesLesListes.size() && toutesLesListes[prochaineListe].prefixe < poste.prefixe) {
      ++prochaineListe;
    }
    for (std::size_t j = prochaineListe; j < toutesLesListes.size() && toutesLesListes[j].prefixe == poste.prefixe;
         ++j) {
      if (memesOctets(toutesLesListes[j].id, poste.id)) {
        info.liste = toutesLesListes[j].liste;
        break;
      }
    }
    info.premiere = lignesDesPostes.size();
    positionsDesLignes(info.liste, indexLignes, lignesDesPostes);
    info.lignes = lignesDesPostes.size() - info.premiere;
    const std::span<const std::size_t> indices(lignesDesPostes.data() + info.premiere, info.lignes);

    // The earlier result stands when nothing it was computed from changed.
    const ResultatDe<ResultatPoste>* avant = precedent ? precedent->postes.entree(poste.id) : nullptr;
    bool reprise = avant && avant->noeud->memeValeur(*poste.noeud) && memeListe(avant->enfants, info.liste);
    anciennesDuPoste.clear();
    for (std::size_t k = 0; reprise && k < indices.size(); ++k) {
      const NoeudVu& l = lignes[indices[k]];
      const ResultatDe<ResultatLigne>* a = precedent->lignes.entree(l.id);
      reprise = a && a->noeud->memeValeur(*l.noeud);
      anciennesDuPoste.push_back(a);
    }
    // A child that stopped being a ligne changed the count.
    if (reprise && avant->lignes == indices.size()) {
      info.avant = avant;
      for (std::size_t k = 0; k < indices.size(); ++k) anciennes[indices[k]] = anciennesDuPoste[k];
    } else {
      info.dimensions = poste.dimensions;
    }
    for (std::size_t i : indices) {
      // A ligne listed twice: each poste listing it is summed from its own list, at the end.
      if (posteDe[i] != kAucunPoste) info.enDouble = infos[posteDe[i]].enDouble = true;
      posteDe[i] = static_cast<std::uint32_t>(p);
    }
  }

  // Lignes in id order; a ligne under no poste has no result.
  auto& sortieLignes = calcul.lignes.entrees();
  sortieLignes.reserve(lignes.size());
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    if (posteDe[i] == kAucunPoste) continue;
    PosteVu& info = infos[posteDe[i]];
    entreeDe[i] = static_cast<std::uint32_t>(sortieLignes.size());
    ResultatDe<ResultatLigne>& e = sortieLignes.emplace_back();
    e.id = lignes[i].id;
    e.noeud = lignes[i].noeud;
    if (info.avant) e.resultat = anciennes[i]->resultat;
    else calculerLigneDans(lignes[i].champs, *info.dimensions, e.resultat);
    const ResultatLigne& r = e.resultat;
    if (!r.ok) ++info.lignesEnErreur;
    else if (info.court) info.court = info.somme.ajouter(r.quantite);
  }

  auto lignesDe = [&](const PosteVu& info) {
    return std::span<const std::size_t>(lignesDesPostes.data() + info.premiere, info.lignes);
  };
  auto& sortiePostes = calcul.postes.entrees();
  sortiePostes.reserve(postes.size());
  for (std::size_t p = 0; p < postes.size(); ++p) {
    const NoeudVu& poste = postes[p];
    PosteVu& info = infos[p];
    ResultatPoste r;
    if (info.avant && !info.enDouble) {
      r = info.avant->resultat;
    } else if (info.enDouble) {
      // Its lignes' results may have been computed for another poste's unit.
      const std::vector<Dimension>& dimensions = *poste.dimensions;
      r = sommeDansLOrdre(*poste.noeud, lignesDe(info), [&](std::size_t i, std::vector<ResultatLigne>& calcules) {
        return &calcules.emplace_back(calculerLigne(lignes[i].champs, dimensions));
      });
    } else if (info.lignes == 0 || !info.court) {
      // A typed quantity, or a sum beyond the short one, added in list order.
      r = sommeDansLOrdre(*poste.noeud, lignesDe(info), [&](std::size_t i, std::vector<ResultatLigne>&) {
        return &sortieLignes[entreeDe[i]].resultat;
      });
    } else {
      r.quantite = info.somme.valeur();
      r.origine = "calculee";
      r.lignesEnErreur = info.lignesEnErreur;
    }
    sortiePostes.push_back({poste.id, poste.noeud, info.liste, std::move(r), info.lignes});
  }

  return calcul;
}

std::optional<std::vector<Dimension>> dimensionsDeLigne(const Valeur& metre, std::string_view ligneId) {
  const Valeur* ligne = noeudDe(metre, ligneId);
  if (!ligne) return std::nullopt;
  const Valeur* parent = noeudDe(metre, texteDe(*ligne, "parent"));
  if (!parent || typeDe(*parent) != "poste") return std::nullopt;
  return dimensionsDeUnite(texteDe(*parent, "unite"));
}

}  // namespace ovrelia

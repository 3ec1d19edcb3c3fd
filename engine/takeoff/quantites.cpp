#include "takeoff/quantites.hpp"

#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/index_par_id.hpp"
#include "core/nombres.hpp"

#include <cstdint>

namespace ovrelia {
namespace {

bool estVide(std::string_view s) { return trimmed(s).empty(); }

std::string_view texteSeul(const Valeur& v) { return v.estTexte() ? std::string_view(v.texte()) : std::string_view(); }

// The fields a ligne's quantity depends on, read in one pass over its record
// (cheaper than one lookup per field on every ligne of a large take-off).
struct ChampsLigne {
  std::string_view formule, nombre;
  std::string_view dimensions[3];  // by Dimension: longueur, largeur, hauteur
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
      case 6:
        if (memesOctets(nom, "nombre")) c.nombre = texteSeul(v);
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

ResultatLigne calculerLigne(const ChampsLigne& c, const std::vector<Dimension>& dimensions) {
  ResultatLigne r;
  if (c.formule.empty() && dimensions.size() <= 3) {
    // Most lignes: a count and dimensions as plain short numbers, multiplied exactly in 128 bits.
    std::string_view facteurs[4];
    std::size_t n = 0;
    facteurs[n++] = c.nombre.empty() ? std::string_view("1") : c.nombre;
    for (Dimension d : dimensions) facteurs[n++] = c.dimensions[static_cast<int>(d)];
    if (auto valeur = produitSaisiCourt(facteurs, n)) {
      r.ok = true;
      r.quantite = c.deduction ? -valeur->abs() : std::move(*valeur);
      return r;
    }
  }
  try {
    Decimal valeur;
    if (!estVide(c.formule)) {
      valeur = evaluerFormule(c.formule);
    } else {
      valeur = nombreSaisi(c.nombre).value_or(Decimal(1));
      for (Dimension d : dimensions) {
        auto facteur = nombreSaisi(c.dimensions[static_cast<int>(d)]);
        if (!facteur) {
          r.erreur = "incomplet";
          r.dimension = d;
          r.message = std::string("Dimension manquante : ") + nomDimension(d);
          return r;
        }
        valeur *= *facteur;
      }
    }
    r.ok = true;
    r.quantite = c.deduction ? -valeur.abs() : std::move(valeur);
  } catch (const CalcError& e) {
    r.erreur = "invalide";
    r.message = e.what();
  }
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
  std::uint64_t prefixe;
  ChampsLigne champs{};  // for a ligne
};

// Child lists by id, in id order like the postes: each poste finds its own by
// walking both side by side.
struct ListeVue {
  std::string_view id;
  std::uint64_t prefixe;
  const Valeur* liste;
};

bool avantId(std::uint64_t pa, std::string_view a, std::uint64_t pb, std::string_view b) {
  return pa != pb ? pa < pb : a < b;
}

bool memeListe(const Valeur* a, const Valeur* b) {
  if (!a || !b) return a == b;
  return a->memeValeur(*b);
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

  // Nodes come in id order: the lignes found here are sorted for lookups.
  std::vector<NoeudVu> lignes, postes;
  lignes.reserve(noeuds.nombreDeMembres());
  // Each record is read once, while it is in cache.
  ChampsLigne champs;
  noeuds.pourChaqueMembre([&](const std::string& id, const Valeur& noeud) {
    champs = ChampsLigne{};
    std::string_view type = lireNoeud(noeud, champs);
    if (memesOctets(type, "ligne")) lignes.push_back({id, &noeud, prefixeId(id), champs});
    else if (memesOctets(type, "poste")) postes.push_back({id, &noeud, prefixeId(id)});
  });

  std::vector<std::string_view> ids;
  std::vector<std::uint64_t> prefixes;
  ids.reserve(lignes.size());
  prefixes.reserve(lignes.size());
  for (const NoeudVu& l : lignes) {
    ids.push_back(l.id);
    prefixes.push_back(l.prefixe);
  }
  const IndexParId indexLignes(std::move(ids), std::move(prefixes));
  std::vector<ListeVue> toutesLesListes;
  toutesLesListes.reserve(listes.nombreDeMembres());
  listes.pourChaqueMembre([&](const std::string& id, const Valeur& l) { toutesLesListes.push_back({id, prefixeId(id), &l}); });
  std::size_t prochaineListe = 0;

  // Results are written in place, in id order; a ligne under no poste keeps no entry (removed below).
  auto& sortieLignes = calcul.lignes.entrees();
  sortieLignes.resize(lignes.size());
  auto poser = [&](std::size_t i) -> ResultatLigne& {
    sortieLignes[i].id = lignes[i].id;
    sortieLignes[i].noeud = lignes[i].noeud;
    return sortieLignes[i].resultat;
  };
  std::vector<std::size_t> indices;
  std::vector<const ResultatLigne*> refs;
  std::vector<const ResultatDe<ResultatLigne>*> anciennes;
  auto& sortiePostes = calcul.postes.entrees();
  sortiePostes.reserve(postes.size());

  for (const NoeudVu& poste : postes) {
    while (prochaineListe < toutesLesListes.size() &&
           avantId(toutesLesListes[prochaineListe].prefixe, toutesLesListes[prochaineListe].id, poste.prefixe, poste.id)) {
      ++prochaineListe;
    }
    const Valeur* liste = prochaineListe < toutesLesListes.size() && memesOctets(toutesLesListes[prochaineListe].id, poste.id)
                              ? toutesLesListes[prochaineListe].liste
                              : nullptr;
    indices.clear();
    if (liste) {
      for (const Valeur& enfant : liste->elements()) {
        std::ptrdiff_t i = indexLignes.position(enfant.texte());
        if (i >= 0) indices.push_back(static_cast<std::size_t>(i));
      }
    }

    // The earlier result stands when nothing it was computed from changed.
    const ResultatDe<ResultatPoste>* avant = precedent ? precedent->postes.entree(poste.id) : nullptr;
    bool reprise = avant && avant->noeud->memeValeur(*poste.noeud) && memeListe(avant->enfants, liste);
    anciennes.clear();
    for (std::size_t k = 0; reprise && k < indices.size(); ++k) {
      const NoeudVu& l = lignes[indices[k]];
      const ResultatDe<ResultatLigne>* a = precedent->lignes.entree(l.id);
      reprise = a && a->noeud->memeValeur(*l.noeud);
      anciennes.push_back(a);
    }
    // A child that stopped being a ligne changed the count.
    reprise = reprise && avant->lignes == indices.size();

    if (reprise) {
      for (std::size_t k = 0; k < indices.size(); ++k) {
        poser(indices[k]) = anciennes[k]->resultat;
      }
      sortiePostes.push_back({poste.id, poste.noeud, liste, avant->resultat, indices.size()});
      continue;
    }
    const std::vector<Dimension>& dimensions = dimensionsDeUnite(texteDe(*poste.noeud, "unite"));
    refs.clear();
    for (std::size_t i : indices) {
      ResultatLigne& r = poser(i);
      r = calculerLigne(lignes[i].champs, dimensions);
      refs.push_back(&r);
    }
    sortiePostes.push_back({poste.id, poste.noeud, liste, agreger(*poste.noeud, refs), indices.size()});
  }

  std::erase_if(sortieLignes, [](const ResultatDe<ResultatLigne>& e) { return e.noeud == nullptr; });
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

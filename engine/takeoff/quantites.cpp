#include "takeoff/quantites.hpp"

#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/nombres.hpp"

namespace ovrelia {
namespace {

const std::string& champ(const Noeud& ligne, Dimension d) {
  switch (d) {
    case Dimension::Longueur: return ligne.longueur;
    case Dimension::Largeur: return ligne.largeur;
    case Dimension::Hauteur: return ligne.hauteur;
  }
  return ligne.longueur;
}

bool estVide(const std::string& s) { return trimmed(s).empty(); }

ResultatPoste agreger(const Noeud& poste, const std::vector<const ResultatLigne*>& lignes) {
  ResultatPoste r;
  if (!lignes.empty()) {
    Decimal somme;
    for (const ResultatLigne* l : lignes) {
      if (l->ok) somme += l->quantite;
      else ++r.lignesEnErreur;
    }
    r.quantite = somme;
    r.origine = "calculee";
    return r;
  }
  if (estVide(poste.quantiteSaisie)) return r;
  r.origine = poste.origine.empty() ? "saisie" : poste.origine;
  try {
    r.quantite = nombreSaisi(poste.quantiteSaisie);
  } catch (const CalcError&) {
    r.quantite.reset();
  }
  return r;
}

}  // namespace

ResultatLigne quantiteLigne(const Noeud& ligne, std::string_view uniteDuPoste) {
  ResultatLigne r;
  try {
    Decimal valeur;
    if (!estVide(ligne.formule)) {
      valeur = evaluerFormule(ligne.formule);
    } else {
      valeur = nombreSaisi(ligne.nombre).value_or(Decimal(1));
      for (Dimension d : dimensionsDeUnite(uniteDuPoste)) {
        auto facteur = nombreSaisi(champ(ligne, d));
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
    r.quantite = ligne.deduction ? -valeur.abs() : valeur;
  } catch (const CalcError& e) {
    r.erreur = "invalide";
    r.message = e.what();
  }
  return r;
}

ResultatPoste quantitePoste(const Noeud& poste, const std::vector<const Noeud*>& lignes) {
  std::vector<ResultatLigne> resultats;
  resultats.reserve(lignes.size());
  for (const Noeud* l : lignes) resultats.push_back(quantiteLigne(*l, poste.unite));
  std::vector<const ResultatLigne*> refs;
  for (const ResultatLigne& r : resultats) refs.push_back(&r);
  return agreger(poste, refs);
}

CalculMetre calculerMetre(const Metre& metre) {
  CalculMetre calcul;
  calcul.postes.reserve(metre.noeuds->size() / 4 + 1);
  calcul.lignes.reserve(metre.noeuds->size());
  std::vector<const ResultatLigne*> refs;
  for (const auto& [id, noeud] : *metre.noeuds) {
    if (noeud->type != TypeNoeud::Poste) continue;
    refs.clear();
    for (const Noeud* ligne : lignesDuPoste(metre, id)) {
      auto [it, _] = calcul.lignes.insert_or_assign(ligne->id, quantiteLigne(*ligne, noeud->unite));
      refs.push_back(&it->second);
    }
    calcul.postes.emplace(id, agreger(*noeud, refs));
  }
  return calcul;
}

std::optional<std::vector<Dimension>> dimensionsDeLigne(const Metre& metre, const std::string& ligneId) {
  const Noeud* ligne = metre.noeud(ligneId);
  if (!ligne) return std::nullopt;
  const Noeud* parent = metre.noeud(ligne->parent);
  if (!parent || parent->type != TypeNoeud::Poste) return std::nullopt;
  return dimensionsDeUnite(parent->unite);
}

}  // namespace ovrelia

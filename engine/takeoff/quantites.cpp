#include "takeoff/quantites.hpp"

#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/nombres.hpp"

namespace ovrelia {
namespace {

bool estVide(std::string_view s) { return trimmed(s).empty(); }

ResultatPoste agreger(const Valeur& poste, const std::vector<const ResultatLigne*>& lignes) {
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

}  // namespace

ResultatLigne quantiteLigne(const Valeur& ligne, std::string_view uniteDuPoste) {
  return quantiteLigne(ligne, dimensionsDeUnite(uniteDuPoste));
}

ResultatLigne quantiteLigne(const Valeur& ligne, const std::vector<Dimension>& dimensions) {
  ResultatLigne r;
  try {
    Decimal valeur;
    std::string_view formule = texteDe(ligne, "formule");
    if (!estVide(formule)) {
      valeur = evaluerFormule(formule);
    } else {
      valeur = nombreSaisi(texteDe(ligne, "nombre")).value_or(Decimal(1));
      for (Dimension d : dimensions) {
        auto facteur = nombreSaisi(texteDe(ligne, nomDimension(d)));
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
    r.quantite = ligne["deduction"].booleen() ? -valeur.abs() : valeur;
  } catch (const CalcError& e) {
    r.erreur = "invalide";
    r.message = e.what();
  }
  return r;
}

ResultatPoste quantitePoste(const Valeur& poste, const std::vector<const Valeur*>& lignes) {
  std::vector<ResultatLigne> resultats;
  resultats.reserve(lignes.size());
  for (const Valeur* l : lignes) resultats.push_back(quantiteLigne(*l, texteDe(poste, "unite")));
  std::vector<const ResultatLigne*> refs;
  for (const ResultatLigne& r : resultats) refs.push_back(&r);
  return agreger(poste, refs);
}

CalculMetre calculerMetre(const Valeur& metre) {
  CalculMetre calcul;
  calcul.metre = metre;
  const Valeur& noeuds = calcul.metre["noeuds"];
  calcul.lignes.reserve(noeuds.nombreDeMembres());
  // One pass to index the lignes by id: cheaper than a lookup in the sorted
  // node map for each of them.
  std::unordered_map<std::string_view, const Valeur*> lignes;
  lignes.reserve(noeuds.nombreDeMembres());
  std::vector<std::pair<const std::string*, const Valeur*>> postes;
  noeuds.pourChaqueMembre([&](const std::string& id, const Valeur& noeud) {
    std::string_view type = typeDe(noeud);
    if (type == "ligne") lignes.emplace(id, &noeud);
    else if (type == "poste") postes.emplace_back(&id, &noeud);
  });
  std::vector<const ResultatLigne*> refs;
  for (const auto& [idPoste, noeudPoste] : postes) {
    const std::string& id = *idPoste;
    const Valeur& noeud = *noeudPoste;
    refs.clear();
    const std::vector<Dimension>& dimensions = dimensionsDeUnite(texteDe(noeud, "unite"));
    for (const Valeur& enfant : enfantsDe(calcul.metre, id)) {
      auto trouvee = lignes.find(enfant.texte());
      if (trouvee == lignes.end()) continue;
      auto [it, _] = calcul.lignes.insert_or_assign(std::string_view(enfant.texte()), quantiteLigne(*trouvee->second, dimensions));
      refs.push_back(&it->second);
    }
    calcul.postes.emplace(std::string_view(id), agreger(noeud, refs));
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

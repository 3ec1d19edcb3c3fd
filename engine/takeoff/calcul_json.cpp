#include "takeoff/calcul_json.hpp"

#include <algorithm>

namespace ovrelia {

Valeur resultatLigneEnValeur(const ResultatLigne& r) {
  if (r.ok) return Valeur::objet({{"ok", Valeur(true)}, {"quantite", Valeur(r.quantite.toString())}});
  return Valeur::objet({{"ok", Valeur(false)},
                        {"erreur", Valeur(r.erreur)},
                        {"dimension", r.dimension ? Valeur(nomDimension(*r.dimension)) : Valeur()},
                        {"message", Valeur(r.message)}});
}

Valeur resultatPosteEnValeur(const ResultatPoste& r) {
  return Valeur::objet({{"quantite", r.quantite ? Valeur(r.quantite->toString()) : Valeur()},
                        {"origine", r.origine.empty() ? Valeur() : Valeur(r.origine)},
                        {"lignesEnErreur", Valeur::entier(r.lignesEnErreur)}});
}

namespace {

template <class Carte>
std::vector<typename Carte::const_pointer> triees(const Carte& carte) {
  std::vector<typename Carte::const_pointer> out;
  out.reserve(carte.size());
  for (const auto& entree : carte) out.push_back(&entree);
  std::sort(out.begin(), out.end(), [](auto a, auto b) { return a->first < b->first; });
  return out;
}

}  // namespace

Valeur calculMetreEnValeur(const CalculMetre& calcul) {
  std::vector<Membre> lignes;
  lignes.reserve(calcul.lignes.size());
  for (const auto* e : triees(calcul.lignes)) lignes.emplace_back(std::string(e->first), resultatLigneEnValeur(e->second));
  std::vector<Membre> postes;
  postes.reserve(calcul.postes.size());
  for (const auto* e : triees(calcul.postes)) postes.emplace_back(std::string(e->first), resultatPosteEnValeur(e->second));
  return Valeur::objet({{"lignes", Valeur::objet(std::move(lignes))}, {"postes", Valeur::objet(std::move(postes))}});
}

std::string calculMetreEnJson(const CalculMetre& calcul) {
  std::string out;
  out.reserve(64 * (calcul.lignes.size() + calcul.postes.size()) + 32);
  auto cle = [&](std::string_view id) {
    ecrireTexteJson(out, id);
    out.push_back(':');
  };
  out += "{\"lignes\":{";
  bool premier = true;
  for (const auto* e : triees(calcul.lignes)) {
    if (!premier) out.push_back(',');
    premier = false;
    cle(e->first);
    const ResultatLigne& r = e->second;
    if (r.ok) {
      out += "{\"ok\":true,\"quantite\":\"";
      out += r.quantite.toString();
      out += "\"}";
    } else {
      resultatLigneEnValeur(r).ecrireJson(out);
    }
  }
  out += "},\"postes\":{";
  premier = true;
  for (const auto* e : triees(calcul.postes)) {
    if (!premier) out.push_back(',');
    premier = false;
    cle(e->first);
    const ResultatPoste& r = e->second;
    out += "{\"lignesEnErreur\":";
    out += std::to_string(r.lignesEnErreur);
    out += ",\"origine\":";
    out += r.origine.empty() ? std::string("null") : "\"" + r.origine + "\"";
    out += ",\"quantite\":";
    out += r.quantite ? "\"" + r.quantite->toString() + "\"" : std::string("null");
    out += "}";
  }
  out += "}}";
  return out;
}

}  // namespace ovrelia

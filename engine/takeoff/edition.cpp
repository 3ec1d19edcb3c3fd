#include "takeoff/edition.hpp"

#include "core/texte.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <unordered_map>

namespace ovrelia {
namespace {

bool estDimension(std::string_view colonne) {
  return colonne == "longueur" || colonne == "largeur" || colonne == "hauteur";
}

bool formuleDefinie(const Valeur& noeud) {
  return typeDe(noeud) == "ligne" && !trimSpaces(texteDe(noeud, "formule")).empty();
}

// Why a ligne's cell does not apply: its formula replaces it, or its poste's unit does not use it.
std::optional<std::string_view> sansObjet(const Valeur& noeud, std::string_view unitePoste, std::string_view colonne) {
  if (typeDe(noeud) != "ligne") return std::nullopt;
  if (colonne == "nombre") return formuleDefinie(noeud) ? std::optional<std::string_view>("formule") : std::nullopt;
  if (!estDimension(colonne)) return std::nullopt;
  if (formuleDefinie(noeud)) return "formule";
  const std::vector<Dimension>& dims = dimensionsDeUnite(unitePoste);
  bool utilisee = std::any_of(dims.begin(), dims.end(), [&](Dimension d) { return colonne == nomDimension(d); });
  return utilisee ? std::nullopt : std::optional<std::string_view>("unite");
}

}  // namespace

const std::vector<std::string>& colonnesDuMetre() {
  static const std::vector<std::string> colonnes = {"code",    "designation", "unite",   "nombre",  "longueur",
                                                    "largeur", "hauteur",     "formule", "quantite"};
  return colonnes;
}

std::optional<std::string_view> raisonNonEditable(const Valeur& noeud, std::size_t enfants, std::string_view unitePoste,
                                                  bool verrou, std::string_view colonne) {
  bool poste = typeDe(noeud) == "poste";
  bool champ = colonne == "quantite" ? poste : noeud.contient(colonne);
  if (!champ) return "absent";
  if (auto r = sansObjet(noeud, unitePoste, colonne)) return r;
  if (poste && colonne == "quantite" && enfants > 0) return "calcule";
  if (verrou) return "verrou";
  return std::nullopt;
}

Valeur editionEnValeur(const Valeur& noeud, std::size_t enfants, std::string_view unitePoste, bool verrou) {
  // Every row asks, and the answer depends on a few facts only: one shared value per set of facts.
  std::string_view type = typeDe(noeud);
  unsigned cle = type == "lot" ? 1u : type == "poste" ? 2u : type == "ligne" ? 3u : 0u;
  unsigned bit = 4;
  for (const std::string& c : colonnesDuMetre()) {
    if (c != "quantite" && noeud.contient(c)) cle |= bit;
    bit <<= 1;
  }
  if (formuleDefinie(noeud)) cle |= bit;
  bit <<= 1;
  if (type == "ligne") {
    for (Dimension d : dimensionsDeUnite(unitePoste)) cle |= bit << static_cast<unsigned>(d);
  }
  bit <<= 3;
  if (enfants > 0) cle |= bit;
  if (verrou) cle |= bit << 1;

  // A few dozen distinct answers at most: rows with the same facts share one value.
  // Per thread, as the service links the engine too.
  thread_local std::unordered_map<unsigned, Valeur> dejaVues;
  auto it = dejaVues.find(cle);
  if (it != dejaVues.end()) return it->second;
  std::vector<Membre> cellules;
  for (const std::string& c : colonnesDuMetre()) {
    auto r = raisonNonEditable(noeud, enfants, unitePoste, verrou, c);
    cellules.emplace_back(c, r ? Valeur(*r) : Valeur());
  }
  return dejaVues.emplace(cle, Valeur::objet(std::move(cellules))).first->second;
}

}  // namespace ovrelia

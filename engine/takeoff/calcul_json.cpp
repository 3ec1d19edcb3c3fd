/*
 * Turns a take-off computation's per-line and per-item results into JSON, with decimals written as
 * text and missing values as null. The three Valeur builders nest: a whole computation becomes an
 * object of lines and items keyed by id, each built by the per-line or per-item function.
 * calculMetreEnJson writes the same shape straight into one string without building that tree, and
 * falls back on resultatLigneEnValeur only for failed lines.
 */
#include "takeoff/calcul_json.hpp"

namespace ovrelia {

Valeur resultatLigneEnValeur(const ResultatLigne& r) {
  // A successful line carries only `ok` and its quantity. A failed one carries the error, the
  // message and the dimension, which is null when the result has none.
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

Valeur calculMetreEnValeur(const CalculMetre& calcul) {
  std::vector<Membre> lignes;
  lignes.reserve(calcul.lignes.size());
  for (const auto& e : calcul.lignes) lignes.emplace_back(std::string(e.id), resultatLigneEnValeur(e.resultat));
  std::vector<Membre> postes;
  postes.reserve(calcul.postes.size());
  for (const auto& e : calcul.postes) postes.emplace_back(std::string(e.id), resultatPosteEnValeur(e.resultat));
  return Valeur::objet({{"lignes", Valeur::objet(std::move(lignes))}, {"postes", Valeur::objet(std::move(postes))}});
}

std::string calculMetreEnJson(const CalculMetre& calcul) {
  std::string out;
  // A sizing guess of 64 bytes per entry plus 32: 10 lines and 5 items reserve 992 bytes. Longer
  // output still grows the string.
  out.reserve(64 * (calcul.lignes.size() + calcul.postes.size()) + 32);
  auto cle = [&](std::string_view id) {
    ecrireTexteJson(out, id);
    out.push_back(':');
  };
  out += "{\"lignes\":{";
  // `premier` keeps the comma out before the first entry of each object, so an empty list gives
  // `{}`.
  bool premier = true;
  for (const auto& e : calcul.lignes) {
    if (!premier) out.push_back(',');
    premier = false;
    cle(e.id);
    const ResultatLigne& r = e.resultat;
    if (r.ok) {
      out += "{\"ok\":true,\"quantite\":\"";
      out += r.quantite.toString();
      out += "\"}";
    } else {
      // Failed lines go through the Valeur form, so their JSON cannot drift from
      // resultatLigneEnValeur.
      resultatLigneEnValeur(r).ecrireJson(out);
    }
  }
  out += "},\"postes\":{";
  premier = true;
  for (const auto& e : calcul.postes) {
    if (!premier) out.push_back(',');
    premier = false;
    cle(e.id);
    const ResultatPoste& r = e.resultat;
    // Members are written in name order (lignesEnErreur, origine, quantite), as are `ok` and
    // `quantite` above.
    out += "{\"lignesEnErreur\":";
    out += std::to_string(r.lignesEnErreur);
    out += ",\"origine\":";
    // The origine may come from the document as it was stored: written escaped.
    if (r.origine.empty()) out += "null";
    else ecrireTexteJson(out, r.origine);
    out += ",\"quantite\":";
    // The quantity is escaped here, while the line path above pastes toString between quotes as it
    // stands.
    if (r.quantite) ecrireTexteJson(out, r.quantite->toString());
    else out += "null";
    out += "}";
  }
  out += "}}";
  return out;
}

}  // namespace ovrelia

/*
 * Turns a Chiffrage's tree and totals into the Valeur that the DQE page reads. dqeEnValeur walks
 * the tree once, in order. It emits a lot row when it enters a lot, each poste's row, and a
 * subtotal row once the walk passes the lot's end. It then appends these rows to the object that
 * totauxDqeEnValeur builds. Poste rows are cached on the PosteChiffre and rebuilt only when its
 * version or the DQE's availability changes. While the totals are unavailable, every amount is
 * null.
 */
#include "documents/dqe.hpp"

#include "core/nombres.hpp"
#include "pricing/chiffrage.hpp"

namespace ovrelia {
namespace {

Valeur decimalOuNull(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }

// Why a poste has no amount: no quantity first, then an impossible K, else no price.
const char* raison(const PosteChiffre& p) {
  if (!p.quantite.quantite) return "sansQuantite";
  if (p.calcul.kImpossible) return "kImpossible";
  if (!p.calcul.prix) return "sansPrix";
  return nullptr;
}

// The keys prestation and natureQuantite are added only when they differ from the usual case: a
// non-empty prestation other than fourni_pose, or a forfaitaire quantity. Other rows carry just
// the ten base members. The amount is null whenever the DQE as a whole is unavailable, even if
// this poste has one.
Valeur lignePoste(const PosteChiffre& p, int profondeur, bool disponible) {
  const char* r = raison(p);
  std::vector<Membre> m{{"type", Valeur("poste")},
                        {"id", Valeur(p.id)},
                        {"profondeur", Valeur::entier(profondeur)},
                        {"code", Valeur(texteDe(p.noeud, "code"))},
                        {"designation", Valeur(texteDe(p.noeud, "designation"))},
                        {"unite", Valeur(texteDe(p.noeud, "unite"))},
                        {"quantite", decimalOuNull(p.quantite.quantite)},
                        {"prixUnitaire", p.calcul.prix ? Valeur(p.calcul.prix->pu.toString()) : Valeur()},
                        {"montant", disponible ? decimalOuNull(p.montant) : Valeur()},
                        {"raison", r ? Valeur(r) : Valeur()}};
  std::string_view prestation = texteDe(p.noeud, "prestation");
  if (!prestation.empty() && prestation != "fourni_pose") m.emplace_back("prestation", Valeur(prestation));
  if (texteDe(p.noeud, "natureQuantite") == "forfaitaire") m.emplace_back("natureQuantite", Valeur("forfaitaire"));
  return Valeur::objet(std::move(m));
}

}  // namespace

Valeur dqeEnValeur(const Chiffrage& c) {
  const TotauxDqe& t = c.dqe();
  std::vector<Valeur> lignes;
  std::vector<std::size_t> lotsOuverts;
  // Pops every open lot whose end index fin is at or before i and emits its subtotal row,
  // innermost first because the latest lot sits on top of the stack. Example: a lot at 0 with fin
  // 3 and postes at 1 and 2 gets its subtotal just before row 3 is handled. The subtotal is null
  // unless the DQE is available and the lot has an amount.
  auto fermerJusqua = [&](std::size_t i) {
    while (!lotsOuverts.empty() && c.arbre()[lotsOuverts.back()].fin <= i) {
      const LigneArbre& lot = c.arbre()[lotsOuverts.back()];
      lotsOuverts.pop_back();
      lignes.push_back(
          Valeur::objet({{"type", Valeur("sousTotal")},
                         {"id", Valeur(lot.id)},
                         {"profondeur", Valeur::entier(lot.profondeur)},
                         {"code", Valeur(texteDe(*lot.noeud, "code"))},
                         {"designation", Valeur(texteDe(*lot.noeud, "designation"))},
                         {"montant", t.disponible && lot.aMontant ? Valeur(lot.sousTotal.toString()) : Valeur()},
                         {"incomplets", Valeur::entier(lot.incomplets)}}));
    }
  };
  for (std::size_t i = 0; i < c.arbre().size(); ++i) {
    fermerJusqua(i);
    const LigneArbre& l = c.arbre()[i];
    if (l.lot) {
      lignes.push_back(Valeur::objet({{"type", Valeur("lot")},
                                      {"id", Valeur(l.id)},
                                      {"profondeur", Valeur::entier(l.profondeur)},
                                      {"code", Valeur(texteDe(*l.noeud, "code"))},
                                      {"designation", Valeur(texteDe(*l.noeud, "designation"))}}));
      // The index is remembered so that the lot's subtotal row follows its last contained row.
      lotsOuverts.push_back(i);
      continue;
    }
    const PosteChiffre& p = *l.poste;
    // The cached row is reused unless it was never built, the poste's version has moved on, or
    // availability has flipped. Availability matters because it decides whether montant is null.
    if (p.ligneDqe.estNull() || p.versionLigneDqe != p.version || p.ligneDqeDisponible != t.disponible) {
      p.ligneDqe = lignePoste(p, l.profondeur, t.disponible);
      p.versionLigneDqe = p.version;
      p.ligneDqeDisponible = t.disponible;
    }
    lignes.push_back(p.ligneDqe);
  }
  // Closes the lots still open at the end of the tree, so every lot row gets its subtotal.
  fermerJusqua(c.arbre().size());
  return totauxDqeEnValeur(c).avec("lignes", Valeur::tableau(std::move(lignes)));
}

Valeur totauxDqeEnValeur(const Chiffrage& c) {
  const TotauxDqe& t = c.dqe();
  // Totals and VAT become null when the DQE is unavailable, and erreur is set only then, so a
  // caller can test either field.
  auto total = [&](const Decimal& d) { return t.disponible ? Valeur(d.toString()) : Valeur(); };
  return Valeur::objet({{"totalHt", total(t.totalHt)},
                        {"tauxTva", Valeur(t.tauxTva)},
                        {"tva", total(t.tva)},
                        {"totalTtc", total(t.totalTtc)},
                        {"devise", Valeur(t.devise)},
                        {"decimales", Valeur::entier(t.decimales)},
                        {"document", Valeur(t.document)},
                        {"erreur", t.disponible ? Valeur() : Valeur(t.erreur)},
                        {"postes", Valeur::entier(t.postes)},
                        {"incomplets", Valeur::entier(t.incomplets)},
                        {"sansQuantite", Valeur::entier(t.sansQuantite)},
                        {"sansPrix", Valeur::entier(t.sansPrix)},
                        {"kImpossibles", Valeur::entier(t.kImpossibles)},
                        // Postes lacking a selling price, whatever the cause: the badge's "sans prix".
                        {"aChiffrer", Valeur::entier(t.sansPrix + t.kImpossibles)},
                        {"quantitesNulles", Valeur::entier(t.quantitesNulles)}});
}

}  // namespace ovrelia

#include "pricing/vues.hpp"

#include "pricing/commun.hpp"
#include "pricing/tarification.hpp"

namespace ovrelia {
namespace {

Valeur decimalOuNull(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }

Valeur prixEnValeur(const ResultatPrix& p) {
  return Valeur::objet({{"k", Valeur(p.k.toString())},
                        {"numerateur", Valeur(p.numerateur.toString())},
                        {"denominateur", Valeur(p.denominateur.toString())},
                        {"puExact", Valeur(p.puExact.toString())},
                        {"pu", Valeur(p.pu.toString())},
                        {"marge", Valeur(p.marge.toString())}});
}

}  // namespace

Valeur calculPosteEnValeur(const CalculPoste& c) {
  return Valeur::objet({{"debourse", decimalOuNull(c.debourse)},
                        {"lignesEnErreur", Valeur::entier(c.lignesEnErreur)},
                        {"k", c.k->enValeur()},
                        {"prix", c.prix ? prixEnValeur(*c.prix) : Valeur()},
                        {"kImpossible", Valeur(c.kImpossible)},
                        {"beneficeNegatif", Valeur(c.beneficeNegatif)}});
}

Valeur vuePrix(Chiffrage& c) {
  const EntreesChiffrage& e = c.entrees();
  const Valeur& ouvrages = e.ressources["ouvrages"];
  std::vector<Valeur> lignes;
  std::vector<QuantiteEtCalcul> pourTotaux;
  for (const LigneArbre& l : c.arbre()) {
    if (l.lot) {
      std::string_view benefice = texteNombre(e.prix["beneficeLots"][l.id]);
      lignes.push_back(Valeur::objet({{"type", Valeur("lot")},
                                      {"id", Valeur(l.id)},
                                      {"profondeur", Valeur::entier(l.profondeur)},
                                      {"code", Valeur(texteDe(*l.noeud, "code"))},
                                      {"designation", Valeur(texteDe(*l.noeud, "designation"))},
                                      {"beneficeLot", benefice.empty() ? Valeur() : Valeur(benefice)}}));
      continue;
    }
    const PosteChiffre& p = *l.poste;
    pourTotaux.push_back({p.quantite.quantite, &p.calcul});
    std::string_view source = texteDe(p.tarification, "source");
    lignes.push_back(
        Valeur::objet({{"type", Valeur("poste")},
                       {"id", Valeur(l.id)},
                       {"profondeur", Valeur::entier(l.profondeur)},
                       {"code", Valeur(texteDe(p.noeud, "code"))},
                       {"designation", Valeur(texteDe(p.noeud, "designation"))},
                       {"unite", Valeur(texteDe(p.noeud, "unite"))},
                       {"quantite", decimalOuNull(p.quantite.quantite)},
                       {"origineQuantite", p.quantite.origine.empty() ? Valeur() : Valeur(p.quantite.origine)},
                       {"source", Valeur(source.empty() ? std::string_view("ouvrage") : source)},
                       {"ouvrageId", p.tarification["ouvrageId"]},
                       {"etatLien", Valeur(etatLien(p.tarification, ouvrages))},
                       {"nouvelleVersion", Valeur(nouvelleVersion(p.tarification, ouvrages))},
                       {"calcul", calculPosteEnValeur(p.calcul)},
                       {"chiffre", Valeur(p.calcul.prix != nullptr && p.calcul.lignesEnErreur == 0)}}));
  }
  TotauxPrix t = totauxPrix(pourTotaux);
  Valeur marge;
  if (!t.vente.isZero()) marge = Valeur(((Decimal(1) - t.debourse / t.vente) * Decimal(100)).toString());
  return Valeur::objet({{"lignes", Valeur::tableau(std::move(lignes))},
                        {"totaux", Valeur::objet({{"postes", Valeur::entier(t.postes)},
                                                  {"chiffres", Valeur::entier(t.chiffres)},
                                                  {"debourse", Valeur(t.debourse.toString())},
                                                  {"vente", Valeur(t.vente.toString())},
                                                  {"marge", marge}})},
                        {"kProjet", kProjet(e.parametres["k"], e.prix).enValeur()},
                        {"gele", Valeur(e.prix["gel"].estObjet())},
                        {"tva", Valeur(c.dqe().tauxTva)},
                        {"devise", Valeur(c.dqe().devise)}});
}

Valeur diagnosticEnValeur(const Diagnostic& d) {
  return Valeur::objet({{"code", Valeur(d.code)},
                        {"posteId", Valeur(d.posteId)},
                        {"valeur", d.valeur ? Valeur(*d.valeur) : Valeur()},
                        {"section", Valeur(sectionDiagnostic(d.code))},
                        {"parametres", d.valeur ? Valeur::objet({{"valeur", Valeur(*d.valeur)}}) : Valeur::objet()},
                        {"message", Valeur(messageDiagnostic(d))}});
}

Valeur vueDiagnostics(Chiffrage& c, std::string_view maintenant) {
  Diagnostics d = diagnostiquer(c);
  Preparation p = etatPreparation(c, maintenant);
  AlertesSections a = alertesParSection(d, p);
  std::vector<Valeur> liste;
  for (const Diagnostic& x : d.liste) liste.push_back(diagnosticEnValeur(x));
  std::vector<Membre> parPoste;
  for (const auto& [id, diags] : d.parPoste) {
    std::vector<Valeur> v;
    for (const Diagnostic& x : diags) v.push_back(diagnosticEnValeur(x));
    parPoste.emplace_back(id, Valeur::tableau(std::move(v)));
  }
  return Valeur::objet(
      {{"liste", Valeur::tableau(std::move(liste))},
       {"parPoste", Valeur::objet(std::move(parPoste))},
       {"preparation", Valeur::objet({{"postes", Valeur::entier(p.postes)},
                                      {"mesures", Valeur::entier(p.mesures)},
                                      {"chiffres", Valeur::entier(p.chiffres)},
                                      {"kImpossibles", Valeur::entier(p.kImpossibles)},
                                      {"installationVide", Valeur(p.installationVide)},
                                      {"prixAnciens", Valeur::entier(p.prixAnciens)},
                                      {"etapes", Valeur::objet({{"metre", Valeur(p.metre)},
                                                                {"chiffrage", Valeur(p.chiffrage)},
                                                                {"coefficients", Valeur(p.coefficients)},
                                                                {"offre", Valeur(p.offre)}})}})},
       {"alertes", Valeur::objet({{"metre", Valeur::entier(a.metre)}, {"prix", Valeur::entier(a.prix)}})}});
}

}  // namespace ovrelia

// Workspace operations of the company's catalogue screens: the catalogue as
// the grid shows it, the revision preview, the rise simulation across the
// running affaires and the library workbook.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "api/reponse.hpp"
#include "core/calc_error.hpp"
#include "documents/classeur_bibliotheque.hpp"
#include "documents/ecriture_xlsx.hpp"
#include "pricing/commun.hpp"
#include "pricing/hausse.hpp"
#include "pricing/montants.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "workspace/registre.hpp"

#include <map>
#include <set>
#include <stdexcept>

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// The library asked for, else the active one; null when there is none.
const Valeur* bibliothequeDemandee(const Valeur& etat, const Valeur& a) {
  // An id that is given wins even when it is unknown: the result is then null, with no fallback to
  // the active library.
  auto id = texteOuRien(a, "bibliotheque");
  if (id) return etat["bibliotheques"].trouver(*id);
  // The active library is used only when "bibliothequeActive" holds a text.
  const Valeur& active = etat["bibliothequeActive"];
  return active.estTexte() ? etat["bibliotheques"].trouver(active.texte()) : nullptr;
}

// Builds the catalogue grid for library b; with a null b every row is without price and
// "bibliotheque" is null.
Valeur vueCatalogue(const Valeur& etat, const Valeur* b) {
  // The ouvrages using each resource, by designation, each once.
  std::map<std::string, std::vector<Valeur>, std::less<>> utilisations;
  // Ouvrages are walked in their display order, so each resource's list of designations follows
  // that order.
  for (const Valeur& oid : etat["ordreOuvrages"].elements()) {
    const Valeur& o = etat["ouvrages"][oid.texte()];
    // `vues` starts afresh for each ouvrage: an ouvrage using a resource on three lignes is listed
    // once, while two ouvrages with the same designation both appear.
    std::map<std::string_view, bool> vues;
    for (const Valeur& l : o["lignes"].elements()) {
      std::string_view r = texteDe(l, "ressourceId");
      // Lignes with no resource id are skipped.
      if (r.empty() || vues[r]) continue;
      vues[r] = true;
      utilisations[std::string(r)].push_back(Valeur(texteDe(o, "designation")));
    }
  }
  // An empty value stands for the price table when there is no library, so every lookup finds
  // nothing.
  const Valeur aucun;
  const Valeur& prix = b ? (*b)["prix"] : aucun;
  std::vector<Valeur> lignes;
  std::vector<Valeur> familles;
  std::map<std::string, bool, std::less<>> famillesVues;
  int sansPrix = 0;
  // Rows follow the resource order; ids that no longer have a record are skipped silently.
  for (const Valeur& rid : etat["ordreRessources"].elements()) {
    const Valeur* r = etat["ressources"].trouver(rid.texte());
    if (!r) continue;
    std::string_view famille = texteDe(*r, "famille");
    // Families are listed once each, in first-seen order; an empty family is not listed.
    if (!famille.empty() && !famillesVues[std::string(famille)]) {
      famillesVues[std::string(famille)] = true;
      familles.push_back(Valeur(famille));
    }
    const Valeur* entree = prix.trouver(rid.texte());
    // An empty view means no price, either because there is no entry or because its value is
    // empty; both count in sansPrix.
    std::string_view valeur = entree ? texteNombre((*entree)["valeur"]) : std::string_view();
    if (valeur.empty()) ++sansPrix;
    auto u = utilisations.find(rid.texte());
    std::string_view nature = texteDe(*r, "nature");
    // A missing nature is shown as "materiau"; the history series is sent only when the entry has
    // a value.
    lignes.push_back(
        Valeur::objet({{"id", rid},
                       {"code", Valeur(texteDe(*r, "code"))},
                       {"designation", Valeur(texteDe(*r, "designation"))},
                       {"famille", Valeur(famille)},
                       {"nature", Valeur(nature.empty() ? std::string_view("materiau") : nature)},
                       {"unite", Valeur(texteDe(*r, "unite"))},
                       {"prix", valeur.empty() ? Valeur() : Valeur(valeur)},
                       {"majLe", entree ? Valeur(texteDe(*entree, "majLe")) : Valeur()},
                       {"serie", entree && !valeur.empty() ? serieHistorique(*entree) : Valeur::tableau()},
                       {"ouvrages", u == utilisations.end() ? Valeur::tableau() : Valeur::tableau(u->second)}}));
  }
  Valeur bib;
  // Without a library "bibliotheque" stays null; an empty currency shows as
  // kDeviseBibliothequeParDefaut.
  if (b) {
    std::string_view devise = texteDe(*b, "devise");
    bib = Valeur::objet({{"id", Valeur(texteDe(*b, "id"))},
                         {"nom", Valeur(texteDe(*b, "nom"))},
                         {"devise", Valeur(devise.empty() ? std::string_view(kDeviseBibliothequeParDefaut) : devise)},
                         {"modifiable", Valeur(estModifiable(*b))}});
  }
  std::vector<Valeur> fixes;
  // The fixed families come from famillesRessource, whatever the resources use.
  for (const std::string& f : famillesRessource()) fixes.push_back(Valeur(f));
  return Valeur::objet({{"bibliotheque", bib},
                        {"familles", Valeur::tableau(std::move(familles))},
                        {"famillesFixes", Valeur::tableau(std::move(fixes))},
                        {"sansPrix", Valeur::entier(sansPrix)},
                        {"lignes", Valeur::tableau(std::move(lignes))}});
}

// The first eight prices of the scope before and after, and whether the percent can be applied.
Valeur apercuRevision(const Valeur& etat, const Valeur* b, const std::vector<std::string>& ids,
                      std::string_view pourcent) {
  // When the percent cannot be read, every line's "nouveau" is null and "valide" is false.
  auto p = pourcentRevision(pourcent);
  std::vector<Valeur> lignes;
  std::string_view devise = b ? texteDe(*b, "devise") : std::string_view();
  // Ids are taken in the order given until eight lines exist; ids without a record or without a
  // price in the library add no line and do not count, so with ten ids where the third has no
  // price the lines are ids 1, 2 and 4 to 9. Without a library there are no lines.
  for (std::size_t i = 0; b && i < ids.size() && lignes.size() < 8; ++i) {
    const Valeur* r = etat["ressources"].trouver(ids[i]);
    const Valeur* entree = (*b)["prix"].trouver(ids[i]);
    if (!r || !entree) continue;
    auto nouveau = p ? prixRevise(*entree, *p, devise) : std::nullopt;
    lignes.push_back(Valeur::objet({{"id", Valeur(ids[i])},
                                    {"code", Valeur(texteDe(*r, "code"))},
                                    {"designation", Valeur(texteDe(*r, "designation"))},
                                    {"ancien", Valeur(texteNombre((*entree)["valeur"]))},
                                    {"nouveau", nouveau ? Valeur(nouveau->toString()) : Valeur()}}));
  }
  // "valide" needs a readable percent, a library and that library being modifiable; "nombre"
  // counts every id asked, skipped ones included.
  return Valeur::objet({{"valide", Valeur(p.has_value() && b && estModifiable(*b))},
                        {"nombre", Valeur::entier(static_cast<long long>(ids.size()))},
                        {"lignes", Valeur::tableau(std::move(lignes))}});
}

// Gathers one simulated affaire per registry entry, in registry order, and hands them with the
// rules to the context's simulation.
Valeur simulationHausse(ContexteEspace& x, const Valeur& regles) {
  Espace& e = x.espace;
  const Valeur& registre = e.registre();
  // The resource state and the parameters are read once and put into every affaire's inputs.
  const Valeur ressources = e.magasin("ressources").etat()["etat"];
  const Valeur parametres = e.magasin("parametres").etat();
  std::vector<AffaireSimulee> affaires;
  for (const Valeur& id : registre["ordre"].elements()) {
    const Valeur* fiche = affaireDe(registre, id.texte());
    if (!fiche) continue;
    std::string statut(texteDe(*fiche, "statut"));
    // Affaires whose status has no simulation group are left out.
    if (groupeSimulation(statut).empty()) continue;
    AffaireSimulee a;
    a.id = std::string(id.texte());
    a.nom = std::string(texteDe(*fiche, "nom"));
    a.statut = statut;
    // Inputs in order: the id, the take-off document, the price document, the resource state, the
    // parameters and the registry record.
    a.entrees = {a.id, e.document("metre", a.id), e.document("prix", a.id), ressources, parametres, *fiche};
    affaires.push_back(std::move(a));
  }
  return x.simulation.simuler(affaires, reglesDepuis(regles));
}

// The libraries tab: one card per library in order, the first the default.
Valeur vueBibliotheques(Espace& e) {
  // One card per library in ordreBibliotheques; ids without a library record are skipped.
  const Valeur etat = e.magasin("ressources").etat()["etat"];
  const Valeur& registre = e.registre();
  std::vector<std::string> affaires;
  // Every affaire id in registry order, used to find the projects using a library and the reason
  // it cannot be removed.
  for (const Valeur& id : registre["ordre"].elements()) affaires.emplace_back(id.texte());
  auto defaut = bibliothequeParDefaut(etat);
  const Valeur& active = etat["bibliothequeActive"];
  std::vector<Valeur> cartes;
  for (const Valeur& id : etat["ordreBibliotheques"].elements()) {
    const Valeur* b = etat["bibliotheques"].trouver(id.texte());
    if (!b) continue;
    Couverture c = couverture(etat, *b);
    std::vector<Valeur> projets;
    // An affaire whose record is missing is shown by its id instead of its name.
    for (const std::string& a : projetsUtilisant(etat, id.texte(), affaires)) {
      const Valeur* fiche = affaireDe(registre, a);
      projets.push_back(Valeur(fiche ? texteDe(*fiche, "nom") : std::string_view(a)));
    }
    // Null when raisonSuppression gives no reason.
    auto raison = raisonSuppression(etat, id.texte(), affaires);
    std::string_view devise = texteDe(*b, "devise");
    // "origine" is sent only when it is an object; "parDefaut" compares with
    // bibliothequeParDefaut, "active" with the active id.
    cartes.push_back(
        Valeur::objet({{"id", id},
                       {"nom", Valeur(texteDe(*b, "nom"))},
                       {"zone", Valeur(texteDe(*b, "zone"))},
                       {"devise", Valeur(devise.empty() ? std::string_view(kDeviseBibliothequeParDefaut) : devise)},
                       {"periode", Valeur(texteNombre((*b)["periode"]))},
                       {"type", Valeur(typeBibliotheque(*b))},
                       {"origine", (*b)["origine"].estObjet() ? (*b)["origine"] : Valeur()},
                       {"modifiable", Valeur(estModifiable(*b))},
                       {"parDefaut", Valeur(defaut && *defaut == id.texte())},
                       {"active", Valeur(active.estTexte() && active.texte() == id.texte())},
                       {"renseignes", Valeur::entier(c.renseignes)},
                       {"total", Valeur::entier(c.total)},
                       {"plusAncien", c.plusAncien ? Valeur(*c.plusAncien) : Valeur()},
                       {"plusRecent", c.plusRecent ? Valeur(*c.plusRecent) : Valeur()},
                       {"nombrePrix", Valeur::entier(static_cast<long long>((*b)["prix"].nombreDeMembres()))},
                       {"projets", Valeur::tableau(std::move(projets))},
                       {"raisonSuppression", raison ? Valeur(*raison) : Valeur()}}));
  }
  return Valeur::tableau(std::move(cartes));
}

}  // namespace

// The market reference of each attached resource in its own unit (each figure
// times the attachment's factor), and its gap to the shown library's price in
// percent when both are in the same currency.
Valeur referentiel(const Valeur& etat, const Valeur* b, const Valeur& rattachements) {
  // Without a library, or with one whose currency is empty, the comparison currency is
  // kDeviseBibliothequeParDefaut.
  std::string_view devise = b ? texteDe(*b, "devise") : std::string_view();
  if (devise.empty()) devise = kDeviseBibliothequeParDefaut;
  std::vector<Membre> out;
  for (const Valeur& r : rattachements.elements()) {
    std::string id(texteDe(r, "ressourceId"));
    const Valeur& ref = r["reference"];
    auto facteur = lireDecimalOuRien(texteNombre(r["facteurUnite"]));
    auto mediane = lireDecimalOuRien(texteNombre(ref["mediane"]));
    // An attachment is skipped when it has no resource id, no reference object, or an unreadable
    // factor or median.
    if (id.empty() || !ref.estObjet() || !facteur || !mediane) continue;
    auto fois = [&](const char* nom) {
      auto v = lireDecimalOuRien(texteNombre(ref[nom]));
      return v ? Valeur((*v * *facteur).toString()) : Valeur();
    };
    // Example: median 12 with factor 2.5 gives 30; a library price of 33 then gives a gap of (33 −
    // 30) / 30 × 100 = 10.
    Decimal m = *mediane * *facteur;
    Valeur ecart;
    // The library price is looked up only when there is a library and the resource still exists in
    // the catalogue.
    const Valeur* entree = b && etat["ressources"].contient(id) ? (*b)["prix"].trouver(id) : nullptr;
    auto prix = entree ? lireDecimalOuRien(texteNombre((*entree)["valeur"])) : std::nullopt;
    // No gap when the scaled median is zero (it would divide by zero) or when the reference's
    // currency differs from the library's.
    if (prix && !m.isZero() && texteDe(ref, "devise") == devise)
      ecart = Valeur(((*prix - m) / m * Decimal(100)).toString());
    // The result is an object keyed by resource id; p25 and p75 are scaled by the same factor and
    // are null when unreadable.
    out.emplace_back(id, Valeur::objet({{"devise", Valeur(texteDe(ref, "devise"))},
                                        {"mediane", Valeur(m.toString())},
                                        {"p25", fois("p25")},
                                        {"p75", fois("p75")},
                                        {"ecart", ecart}}));
  }
  return Valeur::objet(std::move(out));
}

// The resources an affaire uses: those of the compositions of its postes priced by ouvrage.
std::set<std::string, std::less<>> ressourcesUtilisees(const Valeur& metre, const Valeur& prix, const Valeur& etat) {
  // Ids come out sorted and each once, since they are gathered in a set.
  std::set<std::string, std::less<>> ids;
  metre["noeuds"].pourChaqueMembre([&](const std::string& id, const Valeur& n) {
    // Only poste nodes count, and among them only those whose pricing source is "ouvrage".
    if (texteDe(n, "type") != "poste") return;
    Valeur t = tarificationPoste(prix, id);
    if (texteDe(t, "source") != "ouvrage") return;
    // The effective composition is taken against the catalogue's ouvrages; lignes without a
    // resource id add nothing.
    for (const Valeur& l : compositionEffective(t, etat["ouvrages"]).elements()) {
      std::string_view r = texteDe(l, "ressourceId");
      if (!r.empty()) ids.emplace(r);
    }
  });
  return ids;
}

// The affaire's "Ressources du projet" tab: its library, the choices, the freeze,
// and every catalogue resource with its library price, project price and gap.
Valeur vueProjet(Espace& e, const std::string& affaire) {
  const Valeur etat = e.magasin("ressources").etat()["etat"];
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  // An affaire missing from the registry is reported as a missing "affaire" argument.
  if (!fiche) throw ArgumentInvalide("argument.manquant", {{"nom", "affaire"}});
  const Valeur prix = e.document("prix", affaire);
  auto bid = bibliothequeDuProjet(etat, affaire);
  const Valeur* b = bid ? etat["bibliotheques"].trouver(*bid) : nullptr;
  // The currency is the library's when there is one, else the affaire record's; an empty result
  // falls back to kDeviseBibliothequeParDefaut.
  std::string devise(b ? texteDe(*b, "devise") : texteDe(*fiche, "devise"));
  if (devise.empty()) devise = kDeviseBibliothequeParDefaut;
  auto utilisees = ressourcesUtilisees(e.document("metre", affaire), prix, etat);
  // The affaire's own prices, by resource id.
  const Valeur& surcharges = etat["surcharges"][affaire];
  int manquants = 0;
  int propres = 0;
  std::vector<Valeur> lignes;
  for (const Valeur& rid : etat["ordreRessources"].elements()) {
    const Valeur* r = etat["ressources"].trouver(rid.texte());
    if (!r) continue;
    const Valeur* entree = b ? (*b)["prix"].trouver(rid.texte()) : nullptr;
    auto lib = entree ? lireDecimalOuRien(texteNombre((*entree)["valeur"])) : std::nullopt;
    // Empty text when the affaire has no own price for this resource.
    std::string_view propre = texteNombre(surcharges[rid.texte()]);
    auto surcharge = lireDecimalOuRien(propre);
    const bool utilisee = utilisees.count(rid.texte()) > 0;
    // "propres" counts own prices on any resource, used or not; "manquants" counts only used
    // resources that have neither an own price nor a library price.
    if (!propre.empty()) ++propres;
    if (utilisee && propre.empty() && !lib) ++manquants;
    Valeur ecart;
    // The gap is rounded to one decimal: an own price of 42 against a library price of 40 gives
    // (42 − 40) / 40 × 100 = 5. An own price whose text cannot be read still counts and is shown,
    // but gives no gap.
    if (surcharge && lib && !lib->isZero())
      ecart = Valeur(arrondirDecimales((*surcharge - *lib) / *lib * Decimal(100), 1).toString());
    lignes.push_back(Valeur::objet({{"id", rid},
                                    {"code", Valeur(texteDe(*r, "code"))},
                                    {"designation", Valeur(texteDe(*r, "designation"))},
                                    {"unite", Valeur(texteDe(*r, "unite"))},
                                    {"prixBibliotheque", lib ? Valeur(lib->toString()) : Valeur()},
                                    {"majLe", entree ? Valeur(texteDe(*entree, "majLe")) : Valeur()},
                                    {"source", entree ? Valeur(texteDe(*entree, "source")) : Valeur()},
                                    {"surcharge", propre.empty() ? Valeur() : Valeur(propre)},
                                    {"ecart", ecart},
                                    {"utilisee", Valeur(utilisee)}}));
  }
  // Without a library the coverage counts stay at their defaults.
  Couverture c = b ? couverture(etat, *b) : Couverture{};
  const Valeur& gel = prix["gel"];
  Valeur bib;
  if (b) {
    bib = Valeur::objet({{"id", Valeur(*bid)},
                         {"nom", Valeur(texteDe(*b, "nom"))},
                         {"devise", Valeur(devise)},
                         {"modifiable", Valeur(estModifiable(*b))}});
  }
  // "modifiable" is the affaire's own lock from the registry, apart from the library's; the freeze
  // sends only its date and library.
  return Valeur::objet(
      {{"bibliotheque", bib},
       {"modifiable", Valeur(estModifiable(e.registre(), affaire))},
       {"devise", Valeur(devise)},
       {"decimales", Valeur::entier(decimalesDevise(devise))},
       {"gel",
        gel.estObjet() ? Valeur::objet({{"date", gel["date"]}, {"bibliotheque", gel["bibliotheque"]}}) : Valeur()},
       {"renseignes", Valeur::entier(c.renseignes)},
       {"total", Valeur::entier(c.total)},
       {"utilisees", Valeur::entier(static_cast<long long>(utilisees.size()))},
       {"manquants", Valeur::entier(manquants)},
       {"propres", Valeur::entier(propres)},
       {"lignes", Valeur::tableau(std::move(lignes))}});
}

// A proposal per missing price: the newest price of another library in the
// tab's currency, else the market median in the resource's unit rounded to
// the currency's decimals.
Valeur propositionsCompletion(Espace& e, const std::string& affaire, const Valeur& rattachements) {
  // Works from the tab itself, so the currency, the library and the lines are those of vueProjet.
  Valeur vue = vueProjet(e, affaire);
  const Valeur etat = e.magasin("ressources").etat()["etat"];
  std::string devise(vue["devise"].texte());
  // The project's own library is excluded from the search; empty when the project has none.
  std::string ignorer(vue["bibliotheque"].estObjet() ? texteDe(vue["bibliotheque"], "id") : std::string_view());
  std::map<std::string, const Valeur*, std::less<>> parRessource;
  // When two attachments name the same resource, the later one is kept.
  for (const Valeur& r : rattachements.elements()) parRessource[std::string(texteDe(r, "ressourceId"))] = &r;
  std::vector<Valeur> out;
  for (const Valeur& l : vue["lignes"].elements()) {
    // Only the lines counted as missing get a proposal: used, with no own price and no library
    // price.
    if (!l["utilisee"].booleen() || !l["surcharge"].estNull() || !l["prixBibliotheque"].estNull()) continue;
    std::string id(texteDe(l, "id"));
    Valeur proposition;
    // The newest price from another library in the tab's currency comes first; the market
    // reference is tried only when there is none.
    Valeur ailleurs = dernierPrixAilleurs(etat, id, devise, ignorer);
    if (ailleurs.estObjet()) {
      const Valeur& source = ailleurs["source"];
      // A missing or non-text source is shown as "saisie", and the library is shown by its name.
      proposition = Valeur::objet(
          {{"valeur", ailleurs["valeur"]},
           {"source", source.estTexte() ? source : Valeur("saisie")},
           {"bibliotheque", Valeur(texteDe(etat["bibliotheques"][texteDe(ailleurs, "bibliotheque")], "nom"))},
           {"date", ailleurs["majLe"]}});
    } else if (auto it = parRessource.find(id); it != parRessource.end()) {
      const Valeur& ref = (*it->second)["reference"];
      auto facteur = lireDecimalOuRien(texteNombre((*it->second)["facteurUnite"]));
      auto mediane = lireDecimalOuRien(texteNombre(ref["mediane"]));
      // The reference is used only in the tab's currency; otherwise the proposal stays null.
      // Example: median 12.345 with factor 2 in a two-decimal currency gives 24.69, while p25 and
      // p75 are rounded to whole units.
      if (ref.estObjet() && texteDe(ref, "devise") == devise && facteur && mediane) {
        auto fois = [&](const char* nom) {
          auto v = lireDecimalOuRien(texteNombre(ref[nom]));
          return v ? Valeur(arrondirDecimales(*v * *facteur, 0).toString()) : Valeur();
        };
        proposition = Valeur::objet(
            {{"valeur", Valeur(arrondirDecimales(*mediane * *facteur, decimalesDevise(devise)).toString())},
             {"source", Valeur("reference")},
             {"p25", fois("p25")},
             {"p75", fois("p75")}});
      }
    }
    // Each missing line gets an entry, even when its proposal is null.
    out.push_back(Valeur::objet({{"ressourceId", Valeur(id)},
                                 {"code", l["code"]},
                                 {"designation", l["designation"]},
                                 {"unite", l["unite"]},
                                 {"proposition", proposition}}));
  }
  return Valeur::tableau(std::move(out));
}

void enregistrerCatalogue(RegistreOperations& registre) {
  // The operations here take the workspace context and the arguments; the joint body is not read.
  registre.ajouter("ressources.projet", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    return vueProjet(x.espace, texte(a, "affaire"));
  });
  registre.ajouter("ressources.completion", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    const Valeur& r = a["rattachements"];
    // A missing or non-list "rattachements" becomes an empty list, leaving only other-library
    // proposals.
    return propositionsCompletion(x.espace, texte(a, "affaire"), r.estTableau() ? r : Valeur::tableau());
  });
  registre.ajouter("ressources.referentiel", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    const Valeur etat = x.espace.magasin("ressources").etat()["etat"];
    // Unlike completion, the reference operation refuses anything but a list.
    if (!a["rattachements"].estTableau()) throw ArgumentInvalide("argument.listeAttendue", {{"nom", "rattachements"}});
    return referentiel(etat, bibliothequeDemandee(etat, a), a["rattachements"]);
  });
  registre.ajouter("ressources.bibliotheques",
                   [](ContexteEspace& x, const Valeur&, Joint) -> Valeur { return vueBibliotheques(x.espace); });
  registre.ajouter("ressources.catalogue", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    const Valeur etat = x.espace.magasin("ressources").etat()["etat"];
    return vueCatalogue(etat, bibliothequeDemandee(etat, a));
  });
  registre.ajouter("ressources.apercuRevision", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    const Valeur etat = x.espace.magasin("ressources").etat()["etat"];
    // The scope is the list of resource ids under "ressources".
    return apercuRevision(etat, bibliothequeDemandee(etat, a), textes(a["ressources"]), texte(a, "pourcent"));
  });
  registre.ajouter("ressources.simulation", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    if (!a["regles"].estTableau()) throw ArgumentInvalide("argument.listeAttendue", {{"nom", "regles"}});
    return simulationHausse(x, a["regles"]);
  });
  // The library workbook the page downloads: its file name and its bytes in base64.
  registre.ajouter("ressources.exportBibliotheque", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    const Valeur etat = x.espace.magasin("ressources").etat()["etat"];
    // The workbook is built from the resource state for the library named.
    ClasseurBibliotheque c = classeurBibliotheque(etat, texte(a, "bibliotheque"));
    std::string octets;
    try {
      // A runtime_error from the writer becomes a "classeur.ecriture" error with its message as
      // detail; any other exception passes through unchanged.
      octets = octetsXlsx(c.feuilles);
    } catch (const std::runtime_error& err) {
      throw CalcError("classeur.ecriture", {{"detail", std::string(err.what())}});
    }
    // The type is the spreadsheet MIME type, so the page can offer the bytes as an .xlsx file.
    return Valeur::objet({{"nom", Valeur(c.nomFichier)},
                          {"type", Valeur("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
                          {"octets", Valeur(base64(octets))}});
  });
}

}  // namespace ovrelia

// Workspace operations of the stores themselves: reading, the affaires
// registry, settings, company templates, tabs, reference data, and the
// engine's own lists (operations, stores).
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "core/pays.hpp"
#include "core/texte.hpp"
#include "takeoff/catalogue.hpp"
#include "takeoff/metre.hpp"
#include "workspace/creation.hpp"
#include "workspace/etape.hpp"
#include "workspace/magasins.hpp"
#include "workspace/parametres.hpp"
#include "workspace/registre.hpp"

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// Builds a text array of the operation names, in the order `registreOperations().noms()` gives
// them; it backs the `operations.liste` entries registered below.
Valeur operationsListe() {
  std::vector<Valeur> noms;
  for (const std::string& n : registreOperations().noms()) noms.emplace_back(n);
  return Valeur::tableau(std::move(noms));
}

// One object per store description, with the sharing mode turned into text by `nomDuPartage` and
// the store's types copied into an array.
Valeur magasinsListe() {
  std::vector<Valeur> liste;
  for (const DescriptionMagasin& m : listeDesMagasins()) {
    std::vector<Valeur> types(m.types.begin(), m.types.end());
    liste.push_back(Valeur::objet({{"nom", Valeur(m.nom)},
                                   {"cle", Valeur(m.cle)},
                                   {"partage", Valeur(nomDuPartage(m.partage))},
                                   {"types", Valeur::tableau(std::move(types))}}));
  }
  return Valeur::tableau(std::move(liste));
}

// One row per affaire, in the order `affairesTriees` returns. The row carries the registry record
// itself and the data derived from it and `aujourdhui`: status group, deadline alert, days left,
// since when the status holds, whether the member may edit it, and the next step.
Valeur listeAffaires(ContexteEspace& c, const Valeur& a) {
  Espace& e = c.espace;
  std::string aujourdhui = texte(a, "aujourdhui");
  // A study's next step needs its DQE counts: given only when asked for (`etapes`), null otherwise.
  bool etapes = a["etapes"].booleen();
  std::vector<Valeur> liste;
  for (const Valeur* r : affairesTriees(e.registre())) {
    std::string id(texteDe(*r, "id"));
    auto alerte = alerteEcheance(*r, aujourdhui);
    auto depuis = statutDepuis(e.registre(), id);
    auto jours = joursEntre(aujourdhui, texteDe(*r, "dateLimiteRemise"));
    std::string_view statut = texteDe(*r, "statut");
    Valeur etape;
    // A status that needs no DQE counts always gets its step. One that needs them gets a step only
    // when `etapes` is set, since the counts are read through the pricing cache. Otherwise `etape`
    // stays the null `Valeur`.
    if (!etapeDemandeChiffres(statut)) etape = etapeEnValeur(etapeSuivante(statut, std::nullopt));
    else if (etapes) etape = etapeEnValeur(etapeSuivante(statut, c.prix.chiffresDqe(e, id)));
    // `jours` is given only when there is also an alert. A deadline with no alert yields null days
    // even if `joursEntre` could count them.
    liste.push_back(Valeur::objet({{"affaire", *r},
                                   {"groupe", Valeur(groupeDuStatut(texteDe(*r, "statut")))},
                                   {"alerte", alerte ? Valeur(*alerte) : Valeur()},
                                   {"jours", jours && alerte ? Valeur::entier(*jours) : Valeur()},
                                   {"depuis", depuis ? Valeur(*depuis) : Valeur()},
                                   {"modifiable", Valeur(e.estModifiable(id))},
                                   {"etape", etape}}));
  }
  return Valeur::tableau(std::move(liste));
}

// Saves the structure of an affaire's take-off as a company template. The postes are kept only
// when `inclurePostes` is true. The id and creation time come from the workspace ports. The stored
// object is returned so the caller gets its id.
Valeur enregistrerModele(Espace& e, const Valeur& a) {
  std::string brut = texte(a, "nom");
  std::string nom(trimSpaces(brut));
  // The name is checked after trimming, so a name of spaces only is refused here, before the
  // take-off is read or anything is stored.
  if (nom.empty()) throw ArgumentInvalide("modele.nomVide");
  Valeur racines = extraireStructure(e.document("metre", texte(a, "affaire")), a["inclurePostes"].booleen());
  Valeur modele = Valeur::objet({{"id", Valeur(e.ports().nouvelId())},
                                 {"nom", Valeur(nom)},
                                 {"creeLe", Valeur(e.ports().maintenant())},
                                 {"racines", racines}});
  e.ajouterModele(modele);
  return modele;
}

// The currency defaults to XOF when `devise` is absent. An empty pack code and a missing VAT rate
// are both sent as null rather than as an empty or zero value.
Valeur packPays(const Valeur& a) {
  PackPays p = packDuPays(texte(a, "pays"), texteOuRien(a, "devise").value_or("XOF"));
  std::vector<Valeur> ids(p.identifiants.begin(), p.identifiants.end());
  return Valeur::objet({{"code", p.code.empty() ? Valeur() : Valeur(p.code)},
                        {"devise", Valeur(p.devise)},
                        {"tva", p.tva ? Valeur(*p.tva) : Valeur()},
                        {"document", Valeur(p.document)},
                        {"identifiants", Valeur::tableau(std::move(ids))},
                        {"source", Valeur(p.source)}});
}

// Only the `techniques` template lists its lots' keys in `corps`. Every other template gets an
// empty array there.
Valeur modelesDuCatalogue() {
  std::vector<Valeur> liste;
  for (const Modele& m : catalogueDesModeles()) {
    std::vector<Valeur> corps;
    if (m.cle == "techniques") {
      for (const LotDeModele& l : m.lots) corps.emplace_back(l.cle);
    }
    liste.push_back(Valeur::objet({{"cle", Valeur(m.cle)},
                                   {"nom", Valeur(m.nom)},
                                   {"aide", Valeur(m.aide)},
                                   {"principal", Valeur(m.principal)},
                                   {"corps", Valeur::tableau(std::move(corps))}}));
  }
  return Valeur::tableau(std::move(liste));
}

}  // namespace

// An operation that changes what the company shares: refused while the
// member's role edits nothing, whatever the screen offered.
template <class F>
void ajouterModifiante(RegistreOperations& r, const char* nom, F) {
  // The lambda captures nothing, so unary `+` turns it into a plain function pointer. `F` is then
  // built again with `F{}` at each call, which works only for a default-constructible functor such
  // as a captureless lambda.
  r.ajouter(
      nom, +[](ContexteEspace& c, const Valeur& a, Joint j) -> Valeur {
        // The role check runs before the body, so when it refuses, none of the operation's changes
        // are made.
        c.espace.exigerModifiable();
        return F{}(c, a, j);
      });
}

void enregistrerEspace(RegistreOperations& r) {
  // The engine's own lists, asked with or without a workspace.
  r.ajouter("operations.liste", [](const Valeur&) { return operationsListe(); });
  // Same name, second signature. The one-argument form answers without a workspace, and this form
  // answers inside one.
  r.ajouter("operations.liste", [](ContexteEspace&, const Valeur&, Joint) { return operationsListe(); });
  r.ajouter("magasins.liste", [](const Valeur&) { return magasinsListe(); });
  r.ajouter("magasins.liste", [](ContexteEspace&, const Valeur&, Joint) { return magasinsListe(); });

  // Reading.
  r.ajouter("etat",
            [](ContexteEspace& c, const Valeur& a, Joint) { return c.espace.magasin(texte(a, "magasin")).etat(); });
  r.ajouter("revision", [](ContexteEspace& c, const Valeur& a, Joint) {
    // The revision is converted to `long long` to fit `Valeur::entier`.
    return Valeur::entier(static_cast<long long>(c.espace.magasin(texte(a, "magasin")).revision()));
  });
  r.ajouter("document", [](ContexteEspace& c, const Valeur& a, Joint) {
    return c.espace.document(texte(a, "magasin"), texte(a, "affaire"));
  });
  r.ajouter("historique", [](ContexteEspace& c, const Valeur& a, Joint) {
    std::string magasin = texte(a, "magasin");
    // The company resources keep one history, not one per affaire.
    const Historique* h =
        magasin == "ressources" ? &c.espace.historiqueRessources() : c.espace.historique(magasin, texte(a, "affaire"));
    // A store with no history yet gives a null pointer, which is reported as zero past and zero
    // future steps.
    return Valeur::objet({{"passe", Valeur::entier(h ? static_cast<long long>(h->passe.size()) : 0)},
                          {"futur", Valeur::entier(h ? static_cast<long long>(h->futur.size()) : 0)}});
  });
  r.ajouter("purger", [](ContexteEspace& c, const Valeur&, Joint) {
    c.espace.purgerUneFois();
    return Valeur();
  });
  r.ajouter("magasin.fusionner", [](ContexteEspace& c, const Valeur& a, Joint) {
    // The given `etat` is merged into the named store. This is registered with plain `ajouter`, so
    // no role check runs before it.
    c.espace.magasin(texte(a, "magasin")).fusionner(a["etat"]);
    return Valeur();
  });

  // Registry.
  ajouterModifiante(r, "affaires.creer", [](ContexteEspace& c, const Valeur& a, Joint) {
    // The new affaire's identifier from `creerAffaire` is returned to the caller.
    return Valeur(c.espace.creerAffaire(a["champs"]));
  });
  r.ajouter("affaires.verifier", [](ContexteEspace&, const Valeur& a, Joint) {
    // A read-only check that writes nothing. It returns null when `champInvalide` finds nothing,
    // otherwise the field it reports.
    auto champ = champInvalide(a["champs"]);
    return champ ? Valeur(*champ) : Valeur();
  });
  ajouterModifiante(r, "affaires.modifier", [](ContexteEspace& c, const Valeur& a, Joint) {
    c.espace.modifierAffaire(texte(a, "id"), a["champs"]);
    return Valeur();
  });
  ajouterModifiante(r, "affaires.changerStatut", [](ContexteEspace& c, const Valeur& a, Joint) {
    c.espace.changerStatut(texte(a, "id"), texte(a, "statut"));
    return Valeur();
  });
  ajouterModifiante(r, "affaires.supprimer", [](ContexteEspace& c, const Valeur& a, Joint) {
    c.espace.supprimerAffaire(texte(a, "id"));
    return Valeur();
  });
  r.ajouter("affaires.liste", [](ContexteEspace& c, const Valeur& a, Joint) { return listeAffaires(c, a); });
  ajouterModifiante(r, "affaires.creerReglee", [](ContexteEspace& c, const Valeur& a, Joint) {
    // The affaire with its VAT, library and first take-off, or nothing: {id, refus: {code, champ}}.
    auto b = texteOuRien(a, "bibliotheque");
    // The optional library name is turned into an optional `string_view` into `b`. `b` lives until
    // the lambda returns, so the view stays valid for the whole call.
    CreationReglee cr =
        creerAffaireReglee(c.espace, a["champs"], b ? std::optional<std::string_view>(*b) : std::nullopt, a["modele"]);
    // Exactly one of `id` and `refus` is non-null, depending on whether `creerAffaireReglee`
    // refused the creation.
    return Valeur::objet(
        {{"id", cr.refus ? Valeur() : Valeur(cr.id)},
         {"refus", cr.refus ? Valeur::objet({{"code", Valeur(cr.refus->code)}, {"champ", Valeur(cr.refus->champ)}})
                            : Valeur()}});
  });

  // Undo and redo: the take-off and pricing of an affaire, or the company resources.
  r.ajouter("annuler", [](ContexteEspace& c, const Valeur& a, Joint) {
    std::string magasin = texte(a, "magasin");
    // `ressources` goes to the company-wide history and ignores `affaire`. Every other store name
    // undoes within the given affaire.
    if (magasin == "ressources") return Valeur(c.espace.annulerRessources());
    return Valeur(c.espace.annuler(magasin, texte(a, "affaire")));
  });
  r.ajouter("retablir", [](ContexteEspace& c, const Valeur& a, Joint) {
    std::string magasin = texte(a, "magasin");
    // Mirrors `annuler`: `ressources` uses the company history, and any other store uses the
    // affaire's own.
    if (magasin == "ressources") return Valeur(c.espace.retablirRessources());
    return Valeur(c.espace.retablir(magasin, texte(a, "affaire")));
  });

  // Settings, templates, tabs.
  ajouterModifiante(r, "parametres.modifier", [](ContexteEspace& c, const Valeur& a, Joint) {
    const Valeur& champs = a["champs"];
    // Capturing `champs` by copy copies the referenced `Valeur`, so the transform does not depend
    // on `a`. It returns `champs` whatever the current settings are.
    c.espace.modifierParametres([champs](const Valeur&) { return champs; });
    return Valeur();
  });
  ajouterModifiante(r, "parametres.changerPays", [](ContexteEspace& c, const Valeur& a, Joint) {
    std::string pays = texte(a, "pays");
    // Unlike `parametres.modifier`, the new settings are derived from the current ones, with `p`
    // passed to `changementPaysEntreprise` along with the country.
    c.espace.modifierParametres([pays](const Valeur& p) { return changementPaysEntreprise(p, pays); });
    return Valeur();
  });
  ajouterModifiante(r, "modeles.enregistrer",
                    [](ContexteEspace& c, const Valeur& a, Joint) { return enregistrerModele(c.espace, a); });
  ajouterModifiante(r, "modeles.supprimer", [](ContexteEspace& c, const Valeur& a, Joint) {
    c.espace.supprimerModele(texte(a, "id"));
    return Valeur();
  });
  r.ajouter("modeles.compter", [](ContexteEspace&, const Valeur& a, Joint) {
    // Counts the lots and postes of the structure passed in the arguments. The workspace is not
    // read.
    CompteStructure n = compterStructure(a["racines"]);
    return Valeur::objet({{"lots", Valeur::entier(n.lots)}, {"postes", Valeur::entier(n.postes)}});
  });
  r.ajouter("onglets.remplacer", [](ContexteEspace& c, const Valeur& a, Joint) {
    // The tab list is wrapped as `{onglets: …}` and merged into the `onglets` store. This is
    // registered without the role check.
    c.espace.magasin("onglets").fusionner(Valeur::objet({{"onglets", a["onglets"]}}));
    return Valeur();
  });

  // Reference data.
  r.ajouter("pays.liste", [](ContexteEspace&, const Valeur&, Joint) {
    std::vector<Valeur> liste;
    // Each country gets its code, its currency, and whether `aUnPack` finds a pack for it.
    // `pays.pack` then gives that pack's details.
    for (const Pays& p : listeDesPays()) {
      liste.push_back(
          Valeur::objet({{"code", Valeur(p.code)}, {"devise", Valeur(p.devise)}, {"pack", Valeur(aUnPack(p.code))}}));
    }
    return Valeur::tableau(std::move(liste));
  });
  r.ajouter("pays.pack", [](ContexteEspace&, const Valeur& a, Joint) { return packPays(a); });
  r.ajouter("catalogue.modeles", [](ContexteEspace&, const Valeur&, Joint) { return modelesDuCatalogue(); });
}

}  // namespace ovrelia

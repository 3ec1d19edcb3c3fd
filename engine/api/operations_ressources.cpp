// Workspace operations of the company resources: libraries, prices, works
// and their compositions, crews.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "core/nombres.hpp"
#include "pricing/catalogue_depart.hpp"
#include "pricing/commun.hpp"
#include "pricing/ouvrages.hpp"
#include "pricing/ressources.hpp"

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// The answer shape of every resources operation; the caller passes a null id when nothing was
// applied.
Valeur resultat(bool applique, Valeur id) {
  return Valeur::objet({{"applique", Valeur(applique)}, {"id", std::move(id)}});
}

// The registry's affaire keys, in the order `pourChaqueMembre` visits them; library rules use this
// list to check which affaires a library serves.
std::vector<std::string> idsDesAffaires(Espace& e) {
  std::vector<std::string> ids;
  e.registre()["affaires"].pourChaqueMembre([&](const std::string& id, const Valeur&) { ids.push_back(id); });
  return ids;
}

// Picks one transformation by operation name and runs it once through `e.appliquerRessources`. The
// lambdas capture the locals `cree` and `compte` by reference and fill them while running. That is
// sound because `t` is called at the end of this function, while those locals still live. An
// unknown name throws before anything is applied.
Valeur operationRessources(Espace& e, const std::string& op, const Valeur& a) {
  // Both are taken once, so every date written by one operation carries the same `maintenant`.
  GenerateurId nouvelId = e.ports().nouvelId;
  std::string maintenant = e.ports().maintenant();
  Valeur cree;
  Valeur compte;
  Transformation t;
  if (op == "ajouterRessource") {
    // Read outside the transformation; an absent or null `apres` becomes nullopt, and the resource
    // is then placed by `ajouterRessource`'s own default.
    auto apres = texteOuRien(a, "apres");
    t = [&](const Valeur& s) {
      Creee c =
          ajouterRessource(s, nouvelId, a["champs"], apres ? std::optional<std::string_view>(*apres) : std::nullopt);
      cree = Valeur(c.id);
      return c.etat;
    };
  } else if (op == "modifierRessource") {
    t = [&](const Valeur& s) { return modifierRessource(s, texte(a, "id"), a["champs"]); };
  } else if (op == "supprimerRessource") {
    t = [&](const Valeur& s) { return supprimerRessource(s, texte(a, "id")); };
  } else if (op == "fixerPrix") {
    t = [&](const Valeur& s) {
      std::string source = texteOuRien(a, "source").value_or("saisie");
      return fixerPrix(s, texte(a, "bibliotheque"), texte(a, "ressource"), texte(a, "valeur"), maintenant, source);
    };
  } else if (op == "reviserPrix") {
    t = [&](const Valeur& s) {
      return reviserPrix(s, texte(a, "bibliotheque"), textes(a["ressources"]), texte(a, "pourcent"), maintenant);
    };
  } else if (op == "creerBibliotheque") {
    t = [&](const Valeur& s) {
      Creee c = creerBibliotheque(s, nouvelId, a["champs"]);
      cree = Valeur(c.id);
      return c.etat;
    };
  } else if (op == "dupliquerBibliotheque") {
    t = [&](const Valeur& s) {
      auto c = dupliquerBibliotheque(s, texte(a, "id"), nouvelId, texte(a, "nom"));
      // When the duplicate cannot be made, the state is returned as it was and `cree` stays null.
      if (!c) return s;
      cree = Valeur(c->id);
      // A copy is the company's own, whatever its source was.
      return modifierBibliotheque(c->etat, c->id,
                                  Valeur::objet({{"origine", Valeur::objet({{"type", Valeur("entreprise")}})}}));
    };
  } else if (op == "modifierBibliotheque") {
    t = [&](const Valeur& s) { return modifierBibliotheque(s, texte(a, "id"), a["champs"]); };
  } else if (op == "activerBibliotheque") {
    t = [&](const Valeur& s) {
      std::string id = texte(a, "id");
      // An id that is not among the libraries leaves the state untouched.
      return s["bibliotheques"].contient(id) ? avecSiDifferent(s, "bibliothequeActive", Valeur(id)) : s;
    };
  } else if (op == "definirParDefaut") {
    // The affaire list is read inside the transformation, so it reflects the registry at the
    // moment of applying.
    t = [&](const Valeur& s) { return definirParDefaut(s, texte(a, "id"), idsDesAffaires(e)); };
  } else if (op == "supprimerBibliotheque") {
    t = [&](const Valeur& s) { return supprimerBibliotheque(s, texte(a, "id"), idsDesAffaires(e)); };
  } else if (op == "attribuerBibliotheque") {
    t = [&](const Valeur& s) {
      auto b = texteOuRien(a, "bibliotheque");
      return attribuerBibliotheque(s, texte(a, "affaire"), b ? std::optional<std::string_view>(*b) : std::nullopt);
    };
  } else if (op == "fixerSurcharge") {
    t = [&](const Valeur& s) {
      return fixerSurcharge(s, texte(a, "affaire"), texte(a, "ressource"), texte(a, "valeur"));
    };
  } else if (op == "appliquerPropositions") {
    t = [&](const Valeur& s) {
      return appliquerPropositions(s, texte(a, "affaire"), texte(a, "cible"), a["items"], maintenant);
    };
  } else if (op == "ressourceDepuisReference") {
    t = [&](const Valeur& s) {
      Creee c =
          ressourceDepuisReference(s, nouvelId, a["item"], texteOuRien(a, "bibliotheque").value_or(""), maintenant);
      cree = Valeur(c.id);
      return c.etat;
    };
  } else if (op == "catalogueDeDepart") {
    t = [&](const Valeur& s) {
      AjoutCatalogue c = catalogueDeDepart(s, texte(a, "bibliotheque"), nouvelId, maintenant);
      compte = Valeur::objet({{"ressources", Valeur::entier(c.ressources)},
                              {"ouvrages", Valeur::entier(c.ouvrages)},
                              {"prix", Valeur::entier(c.prix)}});
      return c.etat;
    };
  } else if (op == "creerOuvrage") {
    t = [&](const Valeur& s) {
      Creee c = creerOuvrage(s, nouvelId, a["champs"]);
      cree = Valeur(c.id);
      return c.etat;
    };
  } else if (op == "modifierOuvrage") {
    t = [&](const Valeur& s) { return modifierOuvrage(s, texte(a, "id"), a["champs"]); };
  } else if (op == "dupliquerOuvrage") {
    t = [&](const Valeur& s) {
      // Without a `suffixe` the copy is named with "(copie)".
      auto c = dupliquerOuvrage(s, texte(a, "id"), nouvelId, texteOuRien(a, "suffixe").value_or("(copie)"));
      if (!c) return s;
      cree = Valeur(c->id);
      return c->etat;
    };
  } else if (op == "supprimerOuvrage") {
    t = [&](const Valeur& s) { return supprimerOuvrage(s, texte(a, "id")); };
  } else if (op == "ajouterLigne") {
    t = [&](const Valeur& s) {
      auto apres = texteOuRien(a, "apres");
      auto c = ajouterLigne(s, texte(a, "ouvrage"), nouvelId,
                            apres ? std::optional<std::string_view>(*apres) : std::nullopt);
      if (!c) return s;
      cree = Valeur(c->id);
      return c->etat;
    };
  } else if (op == "modifierLigne") {
    t = [&](const Valeur& s) { return modifierLigne(s, texte(a, "ouvrage"), texte(a, "ligne"), a["champs"]); };
  } else if (op == "supprimerLigne") {
    t = [&](const Valeur& s) { return supprimerLigne(s, texte(a, "ouvrage"), texte(a, "ligne")); };
  } else if (op == "modifierEquipe") {
    // The hours per day are read from the settings once, before the transformation, and copied
    // into the lambda by value.
    std::string heures(texteNombre(e.magasin("parametres").etat()["heuresParJour"]));
    t = [&, heures](const Valeur& s) { return modifierEquipe(s, texte(a, "ouvrage"), a["champs"], heures, nouvelId); };
  } else if (op == "integrerComposition") {
    t = [&](const Valeur& s) {
      // Without a `mode`, "ajouter" is used.
      return integrerComposition(s, texte(a, "ouvrage"), a["lignes"], nouvelId,
                                 texteOuRien(a, "mode").value_or("ajouter"));
    };
  } else {
    // Thrown before any state is touched, so an unknown name changes nothing.
    throw ArgumentInvalide("operation.ressourcesInconnue", {{"operation", op}});
  }
  bool applique = e.appliquerRessources(t);
  // For example, an applied `creerOuvrage` answers {applique: true, id: the new id}. If
  // `appliquerRessources` reports false, the id is null even when the lambda had already set
  // `cree`.
  Valeur r = resultat(applique, applique ? cree : Valeur());
  if (!compte.estNull()) r = r.avec("compte", compte);
  return r;
}

}  // namespace

// Registers the resource handlers; each one reaches the workspace through
// `ContexteEspace::espace`.
void enregistrerRessources(RegistreOperations& registre) {
  registre.ajouter("ressources.appliquer", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The operation name and its own arguments travel nested, as {operation, arguments}.
    return operationRessources(e, texte(a, "operation"), a["arguments"]);
  });
  registre.ajouter("ressources.attribuer", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // Done when an affaire is created: written directly, without an undo step.
    auto b = texteOuRien(a, "bibliotheque");
    std::string affaire = texte(a, "affaire");
    // Written outside the undo history; the answer is the boolean that
    // `ecrireRessourcesHorsHistorique` returns.
    return Valeur(e.ecrireRessourcesHorsHistorique([&](const Valeur& s) {
      return attribuerBibliotheque(s, affaire, b ? std::optional<std::string_view>(*b) : std::nullopt);
    }));
  });
  registre.ajouter("parametres.heuresParJour", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // Empty or 0 is ignored; otherwise stored, and every crew recomputed in one resources step.
    std::string valeur = texte(a, "valeur");
    auto h = nombreSaisi(valeur);
    // A value that is unreadable, zero or negative answers false and writes nothing; for example
    // "0" or "-2".
    if (!h || h->isZero() || h->isNegative()) return Valeur(false);
    // The canonical text is both stored and used for the recalculation, so settings and crews hold
    // the same form of the number.
    std::string canonique = h->toString();
    // Settings first, then crews: the recalculation uses the value just stored. The answer is true
    // whatever `appliquerRessources` returns.
    e.modifierParametres([&](const Valeur&) { return Valeur::objet({{"heuresParJour", Valeur(canonique)}}); });
    GenerateurId nouvelId = e.ports().nouvelId;
    e.appliquerRessources([&](const Valeur& s) { return recalculerToutesLesEquipes(s, canonique, nouvelId); });
    return Valeur(true);
  });
  registre.ajouter("ressources.couverture", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    const Valeur& s = e.magasin("ressources").etat()["etat"];
    // Counts how many resources of the named library have a price, with the oldest and newest
    // dates when there are some.
    Couverture c = couverture(s, s["bibliotheques"][texte(a, "bibliotheque")]);
    return Valeur::objet({{"renseignes", Valeur::entier(c.renseignes)},
                          {"total", Valeur::entier(c.total)},
                          {"plusAncien", c.plusAncien ? Valeur(*c.plusAncien) : Valeur()},
                          {"plusRecent", c.plusRecent ? Valeur(*c.plusRecent) : Valeur()}});
  });
  registre.ajouter("ressources.bibliothequesProposees", [](ContexteEspace& x, const Valeur&, Joint) -> Valeur {
    // The affaire form's library choice: {choix: [{id, nom, devise, type, renseignes, total}], preselection}.
    Propositions p = bibliothequesProposees(x.espace.magasin("ressources").etat()["etat"]);
    std::vector<Valeur> choix;
    for (const BibliothequeProposee& b : p.choix) {
      choix.push_back(Valeur::objet({{"id", Valeur(b.id)},
                                     {"nom", Valeur(b.nom)},
                                     {"devise", Valeur(b.devise)},
                                     {"type", Valeur(b.type)},
                                     {"renseignes", Valeur::entier(b.couverture.renseignes)},
                                     {"total", Valeur::entier(b.couverture.total)}}));
    }
    // `preselection` is null when `bibliothequesProposees` proposes none.
    return Valeur::objet({{"choix", Valeur::tableau(std::move(choix))},
                          {"preselection", p.preselection ? Valeur(*p.preselection) : Valeur()}});
  });
  registre.ajouter("ressources.raisonSuppression", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // A null answer means nothing prevents deleting the library; otherwise the text gives the
    // reason.
    auto r = raisonSuppression(e.magasin("ressources").etat()["etat"], texte(a, "bibliotheque"), idsDesAffaires(e));
    return r ? Valeur(*r) : Valeur();
  });
}

}  // namespace ovrelia

// Workspace operations of the pricing: the priced views (kept in the
// workspace's pricing cache), the affaire's pricing record, freezing, the
// demonstration affaire, and reckoners that change nothing.
#include "api/arguments.hpp"
#include "api/gel_prix.hpp"
#include "api/registre_operations.hpp"
#include "core/calc_error.hpp"
#include "core/messages.hpp"
#include "core/nombres.hpp"
#include "core/texte.hpp"
#include "documents/classeur_dqe.hpp"
#include "documents/dqe.hpp"
#include "pricing/chiffrage.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/commun.hpp"
#include "pricing/debourse.hpp"
#include "pricing/diagnostics.hpp"
#include "pricing/liaison_automatique.hpp"
#include "pricing/ouvrages.hpp"
#include "pricing/panneau_k.hpp"
#include "pricing/ressources.hpp"
#include "pricing/similarite.hpp"
#include "pricing/tarification.hpp"
#include "pricing/vues.hpp"
#include "workspace/demonstration.hpp"
#include "workspace/registre.hpp"

#include <cstdio>

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

Valeur operationPrix(Espace& e, const std::string& affaire, const std::string& op, const Valeur& a) {
  // Turns the operation name into one transformation of the affaire's pricing record, then runs it
  // in a single step. An unknown name throws before anything is written. The lambdas capture a, op
  // and ouvrages by reference, so t has to be run before this function returns.
  const Valeur ouvrages = e.magasin("ressources").etat()["etat"]["ouvrages"];
  Transformation t;
  if (op == "modifierTarification") {
    t = [&](const Valeur& p) { return modifierTarification(p, texte(a, "poste"), a["champs"]); };
  } else if (op == "lierOuvrage") {
    t = [&](const Valeur& p) { return lierOuvrage(p, texte(a, "poste"), texte(a, "ouvrage")); };
  } else if (op == "lierOuvrages") {
    // The automatic linking's choices: one step for all of them.
    t = [&](const Valeur& p) {
      // Each link is applied to the result of the previous one, in the order given. A later link
      // for the same poste overrides an earlier one, and an empty list leaves the record
      // unchanged.
      Valeur r = p;
      for (const Valeur& l : a["liens"].elements()) r = lierOuvrage(r, texte(l, "poste"), texte(l, "ouvrage"));
      return r;
    };
  } else if (op == "modifierComposition") {
    // The poste's own lines: add one after a line, change one, or remove one.
    std::string action = texte(a, "action");
    // The id generator is copied out of the ports and captured by value together with action, so
    // the callback does not depend on those locals staying in scope.
    GenerateurId nouvelId = e.ports().nouvelId;
    t = [&, action, nouvelId](const Valeur& p) {
      return modifierComposition(p, texte(a, "poste"), ouvrages, [&](const Valeur& lignes) {
        // A missing "ligne" argument is compared as an empty string. The loop keeps the last line
        // whose id matches, and i stays npos when none does.
        std::string ligne = texteOuRien(a, "ligne").value_or("");
        std::size_t i = std::string::npos;
        for (std::size_t k = 0; k < lignes.elements().size(); ++k) {
          if (texteDe(lignes.elements()[k], "id") == ligne) i = k;
        }
        // The new line starts with a fresh id, no resource, and empty quantity and loss, with the
        // given champs laid over it. It goes right after the matched line, or at the end when none
        // matched: with lines [A, B, C] and ligne B, i is 1 and the new line lands at index 2.
        if (action == "ajouter") {
          Valeur nouvelle = fusionnerChamps(Valeur::objet({{"id", Valeur(nouvelId())},
                                                           {"ressourceId", Valeur()},
                                                           {"quantite", Valeur("")},
                                                           {"perte", Valeur("")}}),
                                            a["champs"]);
          return i == std::string::npos ? lignes.ajoute(nouvelle) : lignes.insere(i + 1, nouvelle);
        }
        // Changing or removing an unknown line returns the lines unchanged instead of failing. An
        // unknown action on an unknown line also ends here, before the throw below.
        if (i == std::string::npos) return lignes;
        if (action == "modifier") return lignes.avecElement(i, fusionnerChamps(lignes.elements()[i], a["champs"]));
        if (action == "supprimer") return lignes.retire(i);
        throw ArgumentInvalide("operation.compositionInconnue", {{"action", action}});
      });
    };
  } else if (op == "reprendreOuvrage") {
    t = [&](const Valeur& p) { return reprendreOuvrage(p, texte(a, "poste")); };
  } else if (op == "garderVersion") {
    t = [&](const Valeur& p) { return garderVersion(p, texte(a, "poste"), ouvrages); };
  } else if (op == "fixerK") {
    t = [&](const Valeur& p) {
      // A missing valeur is passed on as nullopt rather than as an empty text. The view points
      // into v, which lives until fixerK returns.
      auto v = texteOuRien(a, "valeur");
      return fixerK(p, texte(a, "champ"), v ? std::optional<std::string_view>(*v) : std::nullopt);
    };
  } else if (op == "fixerBeneficeLot") {
    // Here a missing valeur is passed on as an empty string, not as a missing value.
    t = [&](const Valeur& p) { return fixerBeneficeLot(p, texte(a, "lot"), texteOuRien(a, "valeur").value_or("")); };
  } else if (op == "fixerMajoration" || op == "fixerTva") {
    // One lambda serves both operations. The op it captured by reference picks, when it runs,
    // whether the VAT or the material surcharge is set.
    t = [&](const Valeur& p) {
      auto v = texteOuRien(a, "valeur");
      auto sv = v ? std::optional<std::string_view>(*v) : std::nullopt;
      return op == "fixerTva" ? fixerTva(p, sv) : fixerMajoration(p, sv);
    };
  } else if (op == "fixerMoyens") {
    t = [&](const Valeur& p) { return fixerMoyens(p, a["lignes"]); };
  } else {
    throw ArgumentInvalide("operation.prixInconnue", {{"operation", op}});
  }
  // The flag is read from the operation's own arguments.
  if (a["sansEtape"].booleen()) {
    // Part of creating the affaire (its country's VAT): not a step the user could undo.
    return Valeur(e.estModifiable(affaire) && e.ecrireHorsHistorique("prix", affaire, t));
  }
  // The default path records an undo step in the "prix" store's history for this affaire.
  return Valeur(e.appliquer("prix", affaire, t));
}

// Freezing and freeing follow a status change of the affaire cycle, not the
// editing lock: the record is written directly and its history emptied.
void ecrirePrixSansHistorique(Espace& e, const std::string& affaire, const Valeur& record) {
  // Replaces only this affaire's entry in projets and merges the whole projets object back into
  // the store. It then empties that affaire's history, so no undo can bring back the record as it
  // was before.
  Magasin& m = e.magasin("prix");
  m.fusionner(Valeur::objet({{"projets", m.etat()["projets"].avec(affaire, record)}}));
  e.viderHistorique("prix", affaire);
}

// Gathers the registry and the state of the resources, metre, prix and parametres stores as the
// generator's inputs. A "nom" argument overrides the demonstration affaire's default name.
Valeur demonstration(Espace& e, const Valeur& a) {
  EntreesDemonstration in;
  in.registre = e.registre();
  in.ressources = e.magasin("ressources").etat()["etat"];
  in.metres = e.magasin("metre").etat()["metres"];
  in.projets = e.magasin("prix").etat()["projets"];
  in.parametres = e.magasin("parametres").etat();
  Demonstration d = genererDemonstration(in, e.ports().nouvelId, e.ports().maintenant(),
                                         texteOuRien(a, "nom").value_or(kNomDemonstration));
  // The four stores at once, without undo steps. An undo of an earlier
  // resources step would take the demonstration's resources and prices away
  // again: that history ends here, as when the service replaces the record.
  e.magasin("ressources").fusionner(Valeur::objet({{"etat", d.ressources}}));
  // Emptied right after the resources merge, so that no earlier resources step can be undone over
  // the demonstration's data.
  e.viderHistoriqueRessources();
  e.magasin("metre").fusionner(Valeur::objet({{"metres", d.metres}}));
  e.magasin("prix").fusionner(Valeur::objet({{"projets", d.projets}}));
  // The affaires store is replaced as a whole, while the three stores above only have one
  // top-level field merged.
  e.magasin("affaires").remplacer(d.registre);
  return Valeur::objet({{"affaire", Valeur(d.affaire)},
                        {"ressources", Valeur::entier(d.ressourcesCreees)},
                        {"ouvrages", Valeur::entier(d.ouvragesCreees)},
                        {"postes", Valeur::entier(d.postes)}});
}

// Builds the detail of one poste from the cached pricing: its lines with resource and cost, the
// comparison with its ouvrage, the shares by nature, and the surcharge and rounding in force. An
// unknown poste gives null.
Valeur detailPoste(ContexteEspace& x, const std::string& affaire, const std::string& poste) {
  CachePrix::Entree& c = x.prix.chiffrage(x.espace, affaire);
  const PosteChiffre* p = c.chiffrage.poste(poste);
  if (!p) return Valeur();
  const Valeur& ressources = c.chiffrage.entrees().ressources;
  const Valeur& ouvrages = ressources["ouvrages"];
  // The lines the poste is costed with, worked out from its tarification and the catalogue's
  // ouvrages. They are then costed at the project's prices.
  Valeur lignes = compositionEffective(p->tarification, ouvrages);
  ResultatComposition cout = coutComposition(lignes, c.chiffrage.prixProjet());
  const Valeur& oid = p->tarification["ouvrageId"];
  std::vector<Valeur> evaluees;
  // cout.lignes is read at the same index as lignes, so coutComposition must return one costed
  // line per input line, in the same order.
  for (std::size_t i = 0; i < lignes.elements().size(); ++i) {
    const Valeur& l = lignes.elements()[i];
    const LigneCoutee& lc = cout.lignes[i];
    // The price is looked up only when the line names a resource as text. Otherwise it stays empty
    // and is shown as null.
    auto prix = l["ressourceId"].estTexte() ? c.chiffrage.prixProjet().texte(l["ressourceId"].texte()) : std::nullopt;
    const Valeur* r =
        l["ressourceId"].estTexte() ? ressources["ressources"].trouver(l["ressourceId"].texte()) : nullptr;
    Valeur ressource;
    if (r) {
      ressource = Valeur::objet({{"code", Valeur(texteDe(*r, "code"))},
                                 {"designation", Valeur(texteDe(*r, "designation"))},
                                 {"unite", Valeur(texteDe(*r, "unite"))},
                                 {"nature", Valeur(texteDe(*r, "nature"))}});
    }
    // A line counts as priced by the affaire itself only when its resource exists and the price
    // origin reported for it has type "projet".
    const bool propre = r && texteDe(originePrix(ressources, affaire, l["ressourceId"].texte()), "type") == "projet";
    evaluees.push_back(Valeur::objet({{"ligne", l},
                                      {"ressource", ressource},
                                      {"prixPropre", Valeur(propre)},
                                      {"prix", prix ? Valeur(*prix) : Valeur()},
                                      {"montant", lc.montant ? Valeur(lc.montant->toString()) : Valeur()},
                                      {"erreur", lc.erreur.empty() ? Valeur() : Valeur(lc.erreur)}}));
  }
  std::vector<Valeur> comparaison;
  // The comparison is made only when the poste has its own composition array and is linked to an
  // ouvrage that still exists. Otherwise it stays an empty array.
  if (p->tarification["composition"].estTableau() && oid.estTexte() && ouvrages.contient(oid.texte())) {
    for (const DifferenceLigne& d :
         comparerCompositions(p->tarification["composition"], ouvrages[oid.texte()]["lignes"])) {
      comparaison.push_back(
          Valeur::objet({{"type", Valeur(d.type)}, {"cle", Valeur(d.cle)}, {"avant", d.avant}, {"apres", d.apres}}));
    }
  }
  std::vector<Membre> parts;
  for (const auto& [nature, part] : partsParNature(lignes, cout, ressources))
    parts.emplace_back(nature, Valeur(part.toString()));
  const Valeur& prixAffaire = c.chiffrage.entrees().prix;
  const Valeur& parametres = c.chiffrage.entrees().parametres;
  Valeur ouvrage;
  if (oid.estTexte() && ouvrages.contient(oid.texte())) {
    const Valeur& o = ouvrages[oid.texte()];
    ouvrage = Valeur::objet({{"id", oid},
                             {"code", Valeur(texteDe(o, "code"))},
                             {"designation", Valeur(texteDe(o, "designation"))},
                             {"unite", Valeur(texteDe(o, "unite"))}});
  }
  // The material surcharge in force: the affaire's own, else the company's.
  std::string_view majoration = texteNombre(prixAffaire["majorationMateriaux"]);
  // The company value is used only when the key is absent from the affaire. A key that is present
  // wins, even with a blank value.
  if (!prixAffaire.contient("majorationMateriaux")) majoration = texteNombre(parametres["majorationMateriaux"]);
  Valeur majorationEnVigueur;  // null when it adds nothing
  // A surcharge that does not parse, is missing or is zero leaves majorationEnVigueur null. A
  // parse error is swallowed here, not passed on.
  try {
    auto m = nombreSaisi(majoration);
    if (m && !m->isZero()) majorationEnVigueur = Valeur(m->toString());
  } catch (const CalcError&) {
  }
  // A frozen affaire shows the rounding stored with its freeze. Otherwise the company's current
  // rounding applies.
  const Valeur& arrondi = prixAffaire["gel"].estObjet() ? prixAffaire["gel"]["arrondi"] : parametres["arrondi"];
  return Valeur::objet({{"tarification", tarificationPoste(c.chiffrage.entrees().prix, poste)},
                        {"ouvrage", ouvrage},
                        {"majoration", majorationEnVigueur},
                        {"arrondi", arrondi},
                        {"etatLien", Valeur(etatLien(p->tarification, ouvrages))},
                        {"nouvelleVersion", Valeur(nouvelleVersion(p->tarification, ouvrages))},
                        {"composition", Valeur::tableau(std::move(evaluees))},
                        {"total", Valeur(cout.total.toString())},
                        {"lignesEnErreur", Valeur::entier(cout.lignesEnErreur)},
                        {"parts", Valeur::objet(std::move(parts))},
                        {"comparaison", Valeur::tableau(std::move(comparaison))},
                        {"calcul", calculPosteEnValeur(p->calcul)}});
}

// Each score is written with at most six significant digits, so 0.123456789 becomes "0.123457". It
// is passed as number text.
Valeur scoresEnValeur(const std::vector<Score>& scores) {
  std::vector<Valeur> out;
  for (const Score& s : scores) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", s.score);
    out.push_back(Valeur::objet({{"id", Valeur(s.id)}, {"score", Valeur::nombre(buf)}}));
  }
  return Valeur::tableau(std::move(out));
}

// An ouvrage of the catalogue with its lines evaluated at the active
// library's prices alone (no project override, no surcharge), as the
// catalogue side shows it; null for an unknown ouvrage.
Valeur ouvrageEvalue(const Valeur& ressources, std::string_view id, std::string_view heuresParJour) {
  // An unknown id gives null before any pricing is done.
  const Valeur* o = ressources["ouvrages"].trouver(id);
  if (!o) return Valeur();
  const Valeur& active = ressources["bibliothequeActive"];
  const Valeur aucun;
  // Without an active library, tarifs is an empty value, so every lookup below finds nothing and
  // every line goes unpriced.
  const Valeur& tarifs = active.estTexte() ? ressources["bibliotheques"][active.texte()]["prix"] : aucun;
  std::vector<LigneACouter> aCouter;
  std::vector<std::optional<std::string>> prix;
  for (const Valeur& l : (*o)["lignes"].elements()) {
    const Valeur& rid = l["ressourceId"];
    std::optional<std::string> p;
    if (rid.estTexte()) {
      const Valeur* entree = tarifs.trouver(rid.texte());
      // The raw price text is kept for display even when it does not parse.
      if (entree) p = std::string(texteNombre((*entree)["valeur"]));
    }
    std::optional<Decimal> d;
    // A price that fails to parse leaves d empty and the error is dropped. The line is then costed
    // as having no price, while p still shows the text.
    try {
      if (p) d = nombreSaisi(*p);
    } catch (const CalcError&) {
    }
    prix.push_back(p);
    // The last field tells the costing whether the line names a resource at all.
    aCouter.push_back({texteNombre(l["quantite"]), texteNombre(l["perte"]), d, rid.estTexte()});
  }
  ResultatComposition r = debourseComposition(aCouter);
  // Each crew member with whether its resource is paid by the hour or the day (computed with an output
  // of 1 when none is given, so that the warning shows before the output is typed).
  std::vector<Valeur> equipe;
  // quantites is matched to the crew members by index. The check on i below covers a shorter
  // result.
  std::vector<QuantiteMembre> quantites = quantitesEquipe(ressources, *o, heuresParJour, "1");
  for (std::size_t i = 0; i < (*o)["equipe"].elements().size(); ++i) {
    const Valeur& m = (*o)["equipe"].elements()[i];
    // A member is flagged only when its message starts with "Unité de temps". This depends on the
    // exact wording that quantitesEquipe produces.
    const bool uniteInvalide = i < quantites.size() && quantites[i].message.rfind("Unité de temps", 0) == 0;
    equipe.push_back(m.avec("uniteInvalide", Valeur(uniteInvalide)));
  }
  std::vector<Valeur> lignes;
  // aCouter, prix and r.lignes were all filled in the order of the ouvrage's lines, so the same
  // index i refers to the same line in each.
  for (std::size_t i = 0; i < aCouter.size(); ++i) {
    const Valeur& l = (*o)["lignes"].elements()[i];
    const Valeur* res =
        l["ressourceId"].estTexte() ? ressources["ressources"].trouver(l["ressourceId"].texte()) : nullptr;
    Valeur ressource;
    if (res) {
      ressource = Valeur::objet({{"code", Valeur(texteDe(*res, "code"))},
                                 {"designation", Valeur(texteDe(*res, "designation"))},
                                 {"unite", Valeur(texteDe(*res, "unite"))},
                                 {"nature", Valeur(texteDe(*res, "nature"))}});
    }
    const LigneCoutee& lc = r.lignes[i];
    lignes.push_back(Valeur::objet({{"ligne", l},
                                    {"ressource", ressource},
                                    {"prixPropre", Valeur(false)},
                                    {"prix", prix[i] ? Valeur(*prix[i]) : Valeur()},
                                    {"montant", lc.montant ? Valeur(lc.montant->toString()) : Valeur()},
                                    {"erreur", lc.erreur.empty() ? Valeur() : Valeur(lc.erreur)}}));
  }
  return Valeur::objet({{"id", Valeur(id)},
                        {"code", Valeur(texteDe(*o, "code"))},
                        {"designation", Valeur(texteDe(*o, "designation"))},
                        {"unite", Valeur(texteDe(*o, "unite"))},
                        {"rendement", Valeur(texteNombre((*o)["rendement"]))},
                        {"equipe", Valeur::tableau(std::move(equipe))},
                        {"lignes", Valeur::tableau(std::move(lignes))},
                        {"total", Valeur(r.total.toString())},
                        {"lignesEnErreur", Valeur::entier(r.lignesEnErreur)}});
}

// Ouvrages proposed under a poste without one score at least this.
constexpr double kSeuilSuggestion = 0.2;

// Uses the same six-significant-digit format as scoresEnValeur.
Valeur scoreEnValeur(double score) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", score);
  return Valeur::nombre(buf);
}

// Takes the ouvrage's code, designation and unit from the catalogue under the score's id and adds
// the formatted score.
Valeur ouvrageEnValeur(const Valeur& ressources, const Score& s) {
  const Valeur& o = ressources["ouvrages"][s.id];
  return Valeur::objet({{"id", Valeur(s.id)},
                        {"code", Valeur(texteDe(o, "code"))},
                        {"designation", Valeur(texteDe(o, "designation"))},
                        {"unite", Valeur(texteDe(o, "unite"))},
                        {"score", scoreEnValeur(s.score)}});
}

}  // namespace

// Freezes the affaire's prices from the cached pricing's dry costs. It passes the project's
// library record, or null when the project has none or it is not found, and stores the result
// without an undo step.
void figerPrixAffaire(ContexteEspace& x, const std::string& affaire) {
  Espace& e = x.espace;
  CachePrix::Entree& c = x.prix.chiffrage(e, affaire);
  const Valeur& ressources = c.chiffrage.entrees().ressources;
  // An optional id; it is empty when no library is tied to this project.
  auto b = bibliothequeDuProjet(ressources, affaire);
  const Valeur* bibliotheque = b ? ressources["bibliotheques"].trouver(*b) : nullptr;
  ecrirePrixSansHistorique(
      e, affaire,
      figerPrix(e.document("prix", affaire), e.document("metre", affaire), e.magasin("parametres").etat(),
                c.chiffrage.debourse(), e.ports().maintenant(), bibliotheque));
}

// Writes the freed record the same way as a freeze: directly, with the affaire's history emptied.
void libererPrixAffaire(Espace& e, const std::string& affaire) {
  ecrirePrixSansHistorique(e, affaire, libererPrix(e.document("prix", affaire)));
}

void enregistrerPrix(RegistreOperations& registre) {
  // Each member of champs replaces the whole top-level field of the same name; nested fields are
  // not merged. With champs {tva: "20"}, only p.tva changes.
  registre.ajouter("prix.appliquer", [](ContexteEspace& x, const Valeur& a, Joint) {
    // Lays the given top-level fields over the affaire's pricing record.
    const Valeur& champs = a["champs"];
    // champs is captured by value, so the lambda holds its own copy of the argument.
    return Valeur(x.espace.appliquer("prix", texte(a, "affaire"), [champs](const Valeur& p) {
      Valeur r = p;
      champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) { r = r.avec(nom, v); });
      return r;
    }));
  });
  registre.ajouter("prix.vue", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    CachePrix::Entree& c = x.prix.chiffrage(e, texte(a, "affaire"));
    // Cached in the affaire's entry under the key "prix". It is computed only when that view is
    // not already there.
    return CachePrix::vue(c, "prix", [&] { return vuePrix(c.chiffrage); });
  });
  registre.ajouter("prix.dqe", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    CachePrix::Entree& c = x.prix.chiffrage(e, texte(a, "affaire"));
    // With what the VAT field, the exports and the print heading need; the file name follows the language.
    std::string langue = texteOuRien(a, "langue").value_or("fr");
    // The cache key carries the language, so each language keeps its own view. "fr" is the default
    // when none is given.
    return CachePrix::vue(c, "dqe|" + langue, [&] {
      const EntreesChiffrage& in = c.chiffrage.entrees();
      const TotauxDqe& t = c.chiffrage.dqe();
      std::string_view propre = texteNombre(in.prix["tva"]);
      // A VAT text that is blank after trimming counts as none, so tvaPropre comes out null.
      if (trimSpaces(propre).empty()) propre = {};
      return dqeEnValeur(c.chiffrage)
          .avec("erreurCode", t.disponible ? Valeur() : Valeur(decoder(t.erreur).code))
          .avec("tvaPropre", propre.empty() ? Valeur() : Valeur(propre))
          .avec("tvaEntreprise", Valeur(texteNombre(in.parametres["tva"])))
          .avec("gele", Valeur(in.prix["gel"].estObjet()))
          .avec("entreprise", Valeur(texteDe(in.parametres["entreprise"], "nom")))
          .avec("contact", Valeur(ligneContact(in.parametres["entreprise"])))
          .avec("affaireNom", Valeur(texteDe(in.fiche, "nom")))
          .avec("client", Valeur(texteDe(in.fiche, "client")))
          .avec("verrouille", Valeur(texteDe(in.fiche, "statut") != "brouillon"))
          .avec("nomFichier",
                Valeur(nomFichierClasseur(nomCourtDocument(t.document, langue), texteDe(in.fiche, "nom"))));
    });
  });
  registre.ajouter("prix.totaux", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    CachePrix::Entree& c = x.prix.chiffrage(e, texte(a, "affaire"));
    // Cached under the key "totaux" in the same entry as the other views.
    return CachePrix::vue(c, "totaux", [&] { return totauxDqeEnValeur(c.chiffrage); });
  });
  registre.ajouter("prix.diagnostics", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The time can be given as an argument. Otherwise the ports' clock is used.
    std::string maintenant = texteOuRien(a, "maintenant").value_or(e.ports().maintenant());
    CachePrix::Entree& c = x.prix.chiffrage(e, texte(a, "affaire"));
    // Old prices depend on the time of asking: only the rest is cached.
    Valeur v = CachePrix::vue(c, "diagnostics", [&] { return vueDiagnostics(c.chiffrage, maintenant); });
    Preparation p;
    p.prixAnciens = compterPrixAnciens(datesPrixUtilises(c.chiffrage), maintenant);
    int avant = std::stoi(std::string(v["preparation"]["prixAnciens"].texte()));
    // When the counts agree, the cached view is returned unchanged.
    if (p.prixAnciens == avant) return v;
    Valeur prep = v["preparation"].avec("prixAnciens", Valeur::entier(p.prixAnciens));
    // The price alert total moves by the same difference: with 2 old prices cached, 5 price alerts
    // and 3 now, the result is 3 old prices and 5 - 2 + 3 = 6 alerts.
    Valeur alertes = v["alertes"].avec(
        "prix", Valeur::entier(std::stoi(std::string(v["alertes"]["prix"].texte())) - avant + p.prixAnciens));
    return v.avec("preparation", prep).avec("alertes", alertes);
  });
  registre.ajouter("prix.poste", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    return detailPoste(x, texte(a, "affaire"), texte(a, "poste"));
  });
  registre.ajouter("prix.operation", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The operation's own arguments are nested under "arguments", separate from the affaire and
    // the operation name.
    return operationPrix(e, texte(a, "affaire"), texte(a, "operation"), a["arguments"]);
  });
  registre.ajouter("prix.figer", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    // Called before any write, as for freeing and the demonstration below.
    x.espace.exigerModifiable();
    figerPrixAffaire(x, texte(a, "affaire"));
    return Valeur(true);
  });
  registre.ajouter("prix.liberer", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    x.espace.exigerModifiable();
    libererPrixAffaire(x.espace, texte(a, "affaire"));
    return Valeur(true);
  });
  registre.ajouter("prix.demo", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    x.espace.exigerModifiable();
    return demonstration(x.espace, a);
  });
  registre.ajouter("prix.prixVente", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The settings preview: a dry cost through the company K and rounding.
    const Valeur& p = e.magasin("parametres").etat();
    // The dry cost must be a strict decimal. K comes from the company's percentages and the
    // rounding from the company's settings; the affaire's values are not used.
    ResultatPrix r =
        prixVente(decimalStrict(texte(a, "debourse")), fractionsK(PourcentsK::depuis(p["k"])), arrondiDe(p["arrondi"]));
    return Valeur::objet({{"k", Valeur(r.k.toString())},
                          {"numerateur", Valeur(r.numerateur.toString())},
                          {"denominateur", Valeur(r.denominateur.toString())},
                          {"puExact", Valeur(r.puExact.toString())},
                          {"pu", Valeur(r.pu.toString())},
                          {"marge", Valeur(r.marge.toString())}});
  });
  registre.ajouter("prix.beneficePourK", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    PourcentsK pk = PourcentsK::depuis(a["pourcents"]);
    Decimal b = beneficePourK(decimalStrict(texte(a, "k")), fractionsK(pk));
    // The profit is turned into a percentage rounded to four decimals, so 0.0812 becomes 8.12.
    return Valeur(arrondirDecimales(b * Decimal(100), 4).toString());
  });
  registre.ajouter("prix.moyens", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    std::string affaire = texte(a, "affaire");
    CachePrix::Entree& c = x.prix.chiffrage(e, affaire);
    std::optional<Decimal> debourse;
    int sans = 0;
    // Lot lines are skipped. The dry cost sums quantity times unit dry cost over the postes: 10 ×
    // 5 and 2 × 3 give 56, and a third poste missing either value adds one to sans.
    for (const LigneArbre& l : c.chiffrage.arbre()) {
      if (l.lot) continue;
      const PosteChiffre& p = *l.poste;
      if (p.quantite.quantite && p.calcul.debourse)
        debourse = debourse.value_or(Decimal(0)) + *p.quantite.quantite * *p.calcul.debourse;
      else ++sans;
    }
    const Valeur& moyens = c.chiffrage.entrees().prix["moyens"];
    TotalMoyens t = totalMoyens(moyens, debourse);
    // Each line with its amount, or why it is not counted.
    std::vector<Valeur> lignes;
    for (const Valeur& l : moyens.elements()) {
      Valeur montant;
      Valeur erreur;
      // A line whose amount cannot be computed keeps a null amount and carries the error's message
      // instead.
      try {
        montant = Valeur(montantMoyen(l).toString());
      } catch (const CalcError& err) {
        erreur = Valeur(err.what());
      }
      lignes.push_back(Valeur::objet({{"ligne", l}, {"montant", montant}, {"erreur", erreur}}));
    }
    return Valeur::objet(
        {{"lignes", Valeur::tableau(std::move(lignes))},
         {"fraisChantierPropre", Valeur(texteNombre(c.chiffrage.entrees().prix["k"]["fraisChantier"]))},
         {"total", Valeur(t.total.toString())},
         {"lignesEnErreur", Valeur::entier(t.lignesEnErreur)},
         {"pourcent", t.pourcent ? Valeur(t.pourcent->toString()) : Valeur()},
         {"debourse", debourse ? Valeur(debourse->toString()) : Valeur()},
         {"postesSansDebourse", Valeur::entier(sans)}});
  });
  registre.ajouter("prix.ouvragesProches", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // Every scored ouvrage is returned, with no threshold. The unit is empty when not given.
    auto scores = similariteDesignation(texte(a, "designation"), texteOuRien(a, "unite").value_or(""),
                                        candidatsOuvrages(e.magasin("ressources").etat()["etat"]));
    return scoresEnValeur(scores);
  });
  registre.ajouter("prix.suggestionsOuvrages", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The ouvrages offered under a poste without one: the first three scoring at least 0.2.
    const Valeur ressources = e.magasin("ressources").etat()["etat"];
    std::vector<Valeur> out;
    // Up to three candidates are asked for, and the 0.2 threshold is applied to what comes back.
    // Fewer than three can be returned, and none takes the place of a dropped one.
    for (const Score& s : similariteDesignation(texte(a, "designation"), texteOuRien(a, "unite").value_or(""),
                                                candidatsOuvrages(ressources), 3)) {
      if (s.score >= kSeuilSuggestion) out.push_back(ouvrageEnValeur(ressources, s));
    }
    return Valeur::tableau(std::move(out));
  });
  registre.ajouter("prix.liaisonAutomatique", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    CachePrix::Entree& c = x.prix.chiffrage(e, texte(a, "affaire"));
    const Valeur& ressources = c.chiffrage.entrees().ressources;
    std::vector<PosteALier> postes;
    for (const LigneArbre& l : c.chiffrage.arbre()) {
      // Only the postes that posteALier accepts are offered for linking; lot lines are skipped.
      if (l.lot || !posteALier(l.poste->tarification)) continue;
      postes.push_back(
          {l.id, std::string(texteDe(l.poste->noeud, "designation")), std::string(texteDe(l.poste->noeud, "unite"))});
    }
    std::vector<LiaisonProposee> liaisons = lierAutomatiquement(postes, candidatsOuvrages(ressources));
    std::vector<Valeur> out;
    int proches = 0;
    for (std::size_t i = 0; i < postes.size(); ++i) {
      // liaisons is read at the index of postes, so lierAutomatiquement must return one proposal
      // per poste, in the same order.
      const LiaisonProposee& l = liaisons[i];
      const Valeur& n = c.chiffrage.poste(l.poste)->noeud;
      std::vector<Valeur> candidats;
      for (const Score& s : l.candidats) candidats.push_back(ouvrageEnValeur(ressources, s));
      // proches counts the postes with at least one candidate, whether or not one is proposed.
      if (!candidats.empty()) ++proches;
      out.push_back(Valeur::objet({{"poste", Valeur(l.poste)},
                                   {"code", Valeur(texteDe(n, "code"))},
                                   {"designation", Valeur(texteDe(n, "designation"))},
                                   {"unite", Valeur(texteDe(n, "unite"))},
                                   {"candidats", Valeur::tableau(std::move(candidats))},
                                   {"propose", l.propose.empty() ? Valeur() : Valeur(l.propose)},
                                   {"sur", Valeur(l.sur)}}));
    }
    return Valeur::objet({{"postes", Valeur::tableau(std::move(out))}, {"proches", Valeur::entier(proches)}});
  });
  registre.ajouter("prix.panneauK", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // Built from the company's K settings and the affaire's pricing record.
    return panneauK(e.magasin("parametres").etat()["k"], e.document("prix", texte(a, "affaire")));
  });
  registre.ajouter("prix.apercuChiffrage", [](ContexteEspace& x, const Valeur&, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // Depends only on the company settings; the arguments are ignored.
    return apercuChiffrage(e.magasin("parametres").etat());
  });
  registre.ajouter("ressources.ouvrages", [](ContexteEspace& x, const Valeur&, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The catalogue's ouvrages in catalogue order, as a search list shows them.
    const Valeur ressources = e.magasin("ressources").etat()["etat"];
    std::vector<Valeur> out;
    // Order and designations come from candidatsOuvrages; the code is read from the ouvrage's
    // record.
    for (const Candidat& c : candidatsOuvrages(ressources)) {
      out.push_back(Valeur::objet({{"id", Valeur(c.id)},
                                   {"code", Valeur(texteDe(ressources["ouvrages"][c.id], "code"))},
                                   {"designation", Valeur(c.designation)},
                                   {"unite", Valeur(c.unite)}}));
    }
    return Valeur::tableau(std::move(out));
  });
  registre.ajouter("ressources.ouvrage", [](ContexteEspace& x, const Valeur& a, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The company's hours per day are passed for the crew check. Prices come from the active
    // library only.
    return ouvrageEvalue(e.magasin("ressources").etat()["etat"], texte(a, "id"),
                         texteNombre(e.magasin("parametres").etat()["heuresParJour"]));
  });
  registre.ajouter("ressources.liste", [](ContexteEspace& x, const Valeur&, Joint) -> Valeur {
    [[maybe_unused]] Espace& e = x.espace;
    // The catalogue's resources in catalogue order, as a search list shows them.
    const Valeur ressources = e.magasin("ressources").etat()["etat"];
    std::vector<Valeur> out;
    // Ids listed in ordreRessources that have no record are skipped without error.
    for (const Valeur& id : ressources["ordreRessources"].elements()) {
      const Valeur* r = ressources["ressources"].trouver(id.texte());
      if (!r) continue;
      out.push_back(Valeur::objet({{"id", id},
                                   {"code", Valeur(texteDe(*r, "code"))},
                                   {"designation", Valeur(texteDe(*r, "designation"))},
                                   {"unite", Valeur(texteDe(*r, "unite"))},
                                   {"nature", Valeur(texteDe(*r, "nature"))}}));
    }
    return Valeur::tableau(std::move(out));
  });
}

}  // namespace ovrelia

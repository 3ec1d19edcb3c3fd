/*
 * Dispatches the pricing operations of a workspace by name. `executerPrix` answers views, store
 * writes and preview calculations, and returns nullopt for names it does not handle. Priced
 * take-offs sit in a static cache of at most eight entries keyed by workspace address and affaire,
 * refreshed from current documents on each access. Each built view is remembered against the
 * take-off's generation. Store writes go through transformations the `Espace` applies, some as
 * undo steps and some outside history. `chiffresDqe` keeps its own per-affaire counts for one
 * workspace at a time, reused while all five input documents compare equal.
 */
#include "api/prix_api.hpp"

#include "core/calc_error.hpp"
#include "core/nombres.hpp"
#include "documents/dqe.hpp"
#include "pricing/catalogue_depart.hpp"
#include "pricing/chiffrage.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/commun.hpp"
#include "pricing/demonstration.hpp"
#include "pricing/diagnostics.hpp"
#include "pricing/ouvrages.hpp"
#include "pricing/ressources.hpp"
#include "pricing/similarite.hpp"
#include "pricing/tarification.hpp"
#include "pricing/vues.hpp"
#include "workspace/registre.hpp"

#include <deque>
#include <memory>
#include <stdexcept>

namespace ovrelia {
namespace {

// Throws `std::invalid_argument` naming the argument when the member is not text, absent included.
std::string texte(const Valeur& args, const char* nom) {
  const Valeur& v = args[nom];
  if (!v.estTexte()) throw std::invalid_argument(std::string("argument textuel attendu : ") + nom);
  return std::string(v.texte());
}

// Null gives nullopt; any other non-text value throws, as with `texte`.
std::optional<std::string> texteOuRien(const Valeur& args, const char* nom) {
  const Valeur& v = args[nom];
  if (v.estNull()) return std::nullopt;
  if (!v.estTexte()) throw std::invalid_argument(std::string("argument textuel attendu : ") + nom);
  return std::string(v.texte());
}

// One string per element, in list order.
std::vector<std::string> textes(const Valeur& liste) {
  std::vector<std::string> out;
  for (const Valeur& v : liste.elements()) out.push_back(std::string(v.texte()));
  return out;
}

Valeur resultat(bool applique, Valeur id = Valeur()) {
  return Valeur::objet({{"applique", Valeur(applique)}, {"id", std::move(id)}});
}

// --- Priced views, cached per workspace and affaire ------------------------------

// One priced take-off per (workspace, affaire), with the views last built from
// it. Entries hold the documents they were computed from, so a workspace that
// goes away and another created at the same address can never be mistaken
// for it: its documents are other values.
struct EntreeCache {
  // Compared by address only; the stored documents are what keep a reused address from serving
  // stale figures.
  const Espace* espace = nullptr;
  std::string affaire;
  Chiffrage chiffrage;
  // View name → (generation it was built at, built value).
  std::map<std::string, std::pair<unsigned long long, Valeur>> vues;
};

// A function-local static shared by every workspace; the front holds the least recently used
// entry.
std::deque<std::unique_ptr<EntreeCache>>& cache() {
  static std::deque<std::unique_ptr<EntreeCache>> c;
  return c;
}

// Gathers the five documents the take-off is computed from; `fiche` is null when the registry has
// no such affaire.
EntreesChiffrage entreesDe(Espace& e, const std::string& affaire) {
  EntreesChiffrage in;
  in.affaire = affaire;
  in.metre = e.document("metre", affaire);
  in.prix = e.document("prix", affaire);
  in.ressources = e.magasin("ressources").etat()["etat"];
  in.parametres = e.magasin("parametres").etat();
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  in.fiche = fiche ? *fiche : Valeur();
  return in;
}

// Finds the entry for (workspace, affaire) and moves it to the back. A new entry evicts the front
// once eight exist. For example, with 8 entries and a new affaire, the oldest is dropped and the
// size stays 8.
EntreeCache& chiffrageDe(Espace& e, const std::string& affaire) {
  auto& c = cache();
  EntreeCache* entree = nullptr;
  for (auto it = c.begin(); it != c.end(); ++it) {
    if ((*it)->espace == &e && (*it)->affaire == affaire) {
      // Most recently used last.
      auto garde = std::move(*it);
      c.erase(it);
      c.push_back(std::move(garde));
      entree = c.back().get();
      break;
    }
  }
  if (!entree) {
    if (c.size() >= 8) c.pop_front();
    c.push_back(std::make_unique<EntreeCache>());
    entree = c.back().get();
    entree->espace = &e;
    entree->affaire = affaire;
  }
  // Refreshed on every path, found or new. Views stored earlier are reused only if this leaves the
  // generation unchanged.
  entree->chiffrage.actualiser(entreesDe(e, affaire));
  return *entree;
}

// Returns the stored view when its generation matches the take-off's current one; otherwise builds
// it, stores it with that generation and returns it.
template <class F>
Valeur vue(EntreeCache& entree, const std::string& nom, F&& construire) {
  auto it = entree.vues.find(nom);
  if (it != entree.vues.end() && it->second.first == entree.chiffrage.generation()) return it->second.second;
  Valeur v = construire();
  entree.vues[nom] = {entree.chiffrage.generation(), v};
  return v;
}

// --- Store operations --------------------------------------------------------------

std::vector<std::string> idsDesAffaires(Espace& e) {
  // Registry affaire keys, used by library rules at the moment they run.
  std::vector<std::string> ids;
  e.registre()["affaires"].pourChaqueMembre([&](const std::string& id, const Valeur&) { ids.push_back(id); });
  return ids;
}

Valeur operationRessources(Espace& e, const std::string& op, const Valeur& a) {
  GenerateurId nouvelId = e.ports().nouvelId;
  std::string maintenant = e.ports().maintenant();
  Valeur cree;
  Valeur compte;
  Transformation t;
  if (op == "ajouterRessource") {
    auto apres = texteOuRien(a, "apres");
    t = [&](const Valeur& s) {
      Creee c = ajouterRessource(s, nouvelId, a["champs"], apres ? std::optional<std::string_view>(*apres) : std::nullopt);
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
      if (!c) return s;
      cree = Valeur(c->id);
      // A copy is the company's own, whatever its source was.
      return modifierBibliotheque(c->etat, c->id, Valeur::objet({{"origine", Valeur::objet({{"type", Valeur("entreprise")}})}}));
    };
  } else if (op == "modifierBibliotheque") {
    t = [&](const Valeur& s) { return modifierBibliotheque(s, texte(a, "id"), a["champs"]); };
  } else if (op == "activerBibliotheque") {
    t = [&](const Valeur& s) {
      std::string id = texte(a, "id");
      return s["bibliotheques"].contient(id) ? avecSiDifferent(s, "bibliothequeActive", Valeur(id)) : s;
    };
  } else if (op == "definirParDefaut") {
    t = [&](const Valeur& s) { return definirParDefaut(s, texte(a, "id"), idsDesAffaires(e)); };
  } else if (op == "supprimerBibliotheque") {
    t = [&](const Valeur& s) { return supprimerBibliotheque(s, texte(a, "id"), idsDesAffaires(e)); };
  } else if (op == "attribuerBibliotheque") {
    t = [&](const Valeur& s) {
      auto b = texteOuRien(a, "bibliotheque");
      return attribuerBibliotheque(s, texte(a, "affaire"), b ? std::optional<std::string_view>(*b) : std::nullopt);
    };
  } else if (op == "fixerSurcharge") {
    t = [&](const Valeur& s) { return fixerSurcharge(s, texte(a, "affaire"), texte(a, "ressource"), texte(a, "valeur")); };
  } else if (op == "appliquerPropositions") {
    t = [&](const Valeur& s) {
      return appliquerPropositions(s, texte(a, "affaire"), texte(a, "cible"), a["items"], maintenant);
    };
  } else if (op == "ressourceDepuisReference") {
    t = [&](const Valeur& s) {
      Creee c = ressourceDepuisReference(s, nouvelId, a["item"], texteOuRien(a, "bibliotheque").value_or(""), maintenant);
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
      auto c = ajouterLigne(s, texte(a, "ouvrage"), nouvelId, apres ? std::optional<std::string_view>(*apres) : std::nullopt);
      if (!c) return s;
      cree = Valeur(c->id);
      return c->etat;
    };
  } else if (op == "modifierLigne") {
    t = [&](const Valeur& s) { return modifierLigne(s, texte(a, "ouvrage"), texte(a, "ligne"), a["champs"]); };
  } else if (op == "supprimerLigne") {
    t = [&](const Valeur& s) { return supprimerLigne(s, texte(a, "ouvrage"), texte(a, "ligne")); };
  } else if (op == "modifierEquipe") {
    std::string heures(texteNombre(e.magasin("parametres").etat()["heuresParJour"]));
    t = [&, heures](const Valeur& s) { return modifierEquipe(s, texte(a, "ouvrage"), a["champs"], heures, nouvelId); };
  } else if (op == "integrerComposition") {
    t = [&](const Valeur& s) {
      return integrerComposition(s, texte(a, "ouvrage"), a["lignes"], nouvelId, texteOuRien(a, "mode").value_or("ajouter"));
    };
  } else {
    throw std::invalid_argument("opération de ressources inconnue : " + op);
  }
  bool applique = e.appliquerRessources(t);
  Valeur r = resultat(applique, applique ? cree : Valeur());
  if (!compte.estNull()) r = r.avec("compte", compte);
  return r;
}

// Builds one transformation of the affaire's price record and applies it either as an undo step or
// directly. `ouvrages` is a copy taken before applying, which the lambdas read by reference.
Valeur operationPrix(Espace& e, const std::string& affaire, const std::string& op, const Valeur& a) {
  const Valeur ouvrages = e.magasin("ressources").etat()["etat"]["ouvrages"];
  Transformation t;
  if (op == "modifierTarification") {
    t = [&](const Valeur& p) { return modifierTarification(p, texte(a, "poste"), a["champs"]); };
  } else if (op == "lierOuvrage") {
    t = [&](const Valeur& p) { return lierOuvrage(p, texte(a, "poste"), texte(a, "ouvrage")); };
  } else if (op == "modifierComposition") {
    // The poste's own lines: add one after a line, change one, or remove one.
    std::string action = texte(a, "action");
    GenerateurId nouvelId = e.ports().nouvelId;
    // `action` and `nouvelId` are copied into the lambda; `a` and `ouvrages` outlive it because
    // the transformation runs before this function returns.
    t = [&, action, nouvelId](const Valeur& p) {
      return modifierComposition(p, texte(a, "poste"), ouvrages, [&](const Valeur& lignes) {
        // Without a `ligne`, the empty id is searched for.
        std::string ligne = texteOuRien(a, "ligne").value_or("");
        std::size_t i = std::string::npos;
        // The loop does not stop early: `i` ends on the last line whose id matches, or stays npos.
        for (std::size_t k = 0; k < lignes.elements().size(); ++k) {
          if (texteDe(lignes.elements()[k], "id") == ligne) i = k;
        }
        if (action == "ajouter") {
          // A new line starts with a fresh id, no resource and empty quantity and loss, merged
          // with `a["champs"]` through `fusionnerChamps`.
          Valeur nouvelle = fusionnerChamps(Valeur::objet({{"id", Valeur(nouvelId())},
                                                           {"ressourceId", Valeur()},
                                                           {"quantite", Valeur("")},
                                                           {"perte", Valeur("")}}),
                                            a["champs"]);
          // For lines [A, B, C] and `ligne` "B", `i` is 1 and the new line goes to index 2, giving
          // [A, B, new, C]. With no match it is appended.
          return i == std::string::npos ? lignes.ajoute(nouvelle) : lignes.insere(i + 1, nouvelle);
        }
        // Modifying or removing an unknown line returns the lines as they were. An unknown action
        // on an unknown line also lands here, rather than throwing.
        if (i == std::string::npos) return lignes;
        if (action == "modifier") return lignes.avecElement(i, fusionnerChamps(lignes.elements()[i], a["champs"]));
        if (action == "supprimer") return lignes.retire(i);
        // Reached only with a matched line and an action other than the three known ones.
        throw std::invalid_argument("action de composition inconnue : " + action);
      });
    };
  } else if (op == "reprendreOuvrage") {
    t = [&](const Valeur& p) { return reprendreOuvrage(p, texte(a, "poste")); };
  } else if (op == "garderVersion") {
    t = [&](const Valeur& p) { return garderVersion(p, texte(a, "poste"), ouvrages); };
  } else if (op == "fixerK") {
    t = [&](const Valeur& p) {
      auto v = texteOuRien(a, "valeur");
      return fixerK(p, texte(a, "champ"), v ? std::optional<std::string_view>(*v) : std::nullopt);
    };
  } else if (op == "fixerBeneficeLot") {
    t = [&](const Valeur& p) { return fixerBeneficeLot(p, texte(a, "lot"), texteOuRien(a, "valeur").value_or("")); };
  } else if (op == "fixerMajoration" || op == "fixerTva") {
    t = [&](const Valeur& p) {
      auto v = texteOuRien(a, "valeur");
      auto sv = v ? std::optional<std::string_view>(*v) : std::nullopt;
      // `op` is read again inside the lambda to choose between the VAT and the markup setter.
      return op == "fixerTva" ? fixerTva(p, sv) : fixerMajoration(p, sv);
    };
  } else if (op == "fixerMoyens") {
    t = [&](const Valeur& p) { return fixerMoyens(p, a["lignes"]); };
  } else {
    throw std::invalid_argument("opération de prix inconnue : " + op);
  }
  // `&&` stops early: when the affaire is not modifiable nothing is written and the answer is
  // false.
  if (a["sansEtape"].booleen()) {
    // Part of creating the affaire (its country's VAT): not a step the user could undo.
    return Valeur(e.estModifiable(affaire) && e.ecrireHorsHistorique("prix", affaire, t));
  }
  // The normal path: one undo step of the affaire's price record.
  return Valeur(e.appliquer("prix", affaire, t));
}

// Freezing and freeing follow a status change of the affaire cycle, not the
// editing lock: the record is written directly and its history emptied.
void ecrirePrixSansHistorique(Espace& e, const std::string& affaire, const Valeur& record) {
  // The affaire's record replaces its member in `projets`, then that affaire's price history is
  // emptied.
  Magasin& m = e.magasin("prix");
  m.fusionner(Valeur::objet({{"projets", m.etat()["projets"].avec(affaire, record)}}));
  e.viderHistorique("prix", affaire);
}

// Builds a demonstration from the current registry and stores, with the name from `nom` or
// `kNomDemonstration`.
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
  // Emptied right after the resources merge, before the other stores are written.
  e.viderHistoriqueRessources();
  e.magasin("metre").fusionner(Valeur::objet({{"metres", d.metres}}));
  e.magasin("prix").fusionner(Valeur::objet({{"projets", d.projets}}));
  e.magasin("affaires").remplacer(d.registre);
  // The counts of what the demonstration created, with its affaire id.
  return Valeur::objet({{"affaire", Valeur(d.affaire)},
                        {"ressources", Valeur::entier(d.ressourcesCreees)},
                        {"ouvrages", Valeur::entier(d.ouvragesCreees)},
                        {"postes", Valeur::entier(d.postes)}});
}

// Prices one poste's effective composition with the project prices. Null is returned when the
// take-off has no such poste.
Valeur detailPoste(Espace& e, const std::string& affaire, const std::string& poste) {
  EntreeCache& c = chiffrageDe(e, affaire);
  const PosteChiffre* p = c.chiffrage.poste(poste);
  if (!p) return Valeur();
  const Valeur& ressources = c.chiffrage.entrees().ressources;
  const Valeur& ouvrages = ressources["ouvrages"];
  Valeur lignes = compositionEffective(p->tarification, ouvrages);
  ResultatComposition cout = coutComposition(lignes, c.chiffrage.prixProjet());
  std::vector<Valeur> evaluees;
  for (std::size_t i = 0; i < lignes.elements().size(); ++i) {
    const Valeur& l = lignes.elements()[i];
    // `cout.lignes` is read at the same index as the composition lines it was computed from.
    const LigneCoutee& lc = cout.lignes[i];
    // A unit price is shown only for lines whose `ressourceId` is text and that the project prices
    // know.
    auto prix = l["ressourceId"].estTexte() ? c.chiffrage.prixProjet().texte(l["ressourceId"].texte()) : std::nullopt;
    evaluees.push_back(Valeur::objet({{"ligne", l},
                                      {"prix", prix ? Valeur(*prix) : Valeur()},
                                      {"montant", lc.montant ? Valeur(lc.montant->toString()) : Valeur()},
                                      {"erreur", lc.erreur.empty() ? Valeur() : Valeur(lc.erreur)}}));
  }
  std::vector<Valeur> comparaison;
  const Valeur& oid = p->tarification["ouvrageId"];
  // The comparison with the linked work is made only when the poste has its own composition, a
  // text `ouvrageId` and that work still exists.
  if (p->tarification["composition"].estTableau() && oid.estTexte() && ouvrages.contient(oid.texte())) {
    for (const DifferenceLigne& d : comparerCompositions(p->tarification["composition"], ouvrages[oid.texte()]["lignes"])) {
      comparaison.push_back(Valeur::objet({{"type", Valeur(d.type)}, {"cle", Valeur(d.cle)}, {"avant", d.avant}, {"apres", d.apres}}));
    }
  }
  std::vector<Membre> parts;
  // One decimal text per nature, from `partsParNature`.
  for (const auto& [nature, part] : partsParNature(lignes, cout, ressources)) parts.emplace_back(nature, Valeur(part.toString()));
  return Valeur::objet({{"tarification", tarificationPoste(c.chiffrage.entrees().prix, poste)},
                        {"etatLien", Valeur(etatLien(p->tarification, ouvrages))},
                        {"nouvelleVersion", Valeur(nouvelleVersion(p->tarification, ouvrages))},
                        {"composition", Valeur::tableau(std::move(evaluees))},
                        {"total", Valeur(cout.total.toString())},
                        {"lignesEnErreur", Valeur::entier(cout.lignesEnErreur)},
                        {"parts", Valeur::objet(std::move(parts))},
                        {"comparaison", Valeur::tableau(std::move(comparaison))},
                        {"calcul", calculPosteEnValeur(p->calcul)}});
}

// Candidates in `ordreOuvrages` order, with each work's designation and unit.
std::vector<Candidat> candidatsOuvrages(const Valeur& ressources) {
  std::vector<Candidat> out;
  for (const Valeur& id : ressources["ordreOuvrages"].elements()) {
    const Valeur& o = ressources["ouvrages"][id.texte()];
    out.push_back({std::string(id.texte()), std::string(texteDe(o, "designation")), std::string(texteDe(o, "unite"))});
  }
  return out;
}

Valeur scoresEnValeur(const std::vector<Score>& scores) {
  std::vector<Valeur> out;
  for (const Score& s : scores) {
    char buf[32];
    // `%.6g` keeps six significant digits: 0.83333333 becomes "0.833333".
    std::snprintf(buf, sizeof buf, "%.6g", s.score);
    out.push_back(Valeur::objet({{"id", Valeur(s.id)}, {"score", Valeur::nombre(buf)}}));
  }
  return Valeur::tableau(std::move(out));
}

}  // namespace

// Returns the poste counts of one affaire's price list. When the stored documents all equal the
// current ones, the counts are returned without pricing again. Otherwise the take-off goes through
// the shared cache and its counts are stored with the documents.
ChiffresDqe chiffresDqe(Espace& e, const std::string& affaire) {
  // The list asks for every study at once: more affaires than the priced
  // take-offs kept above, so the counts are kept on their own, against the
  // documents they were computed from.
  struct Entree {
    EntreesChiffrage documents;
    ChiffresDqe chiffres;
  };
  // Statics: the workspace the entries belong to, and counts per affaire.
  static const Espace* espaceGarde = nullptr;
  static std::map<std::string, Entree, std::less<>> gardes;
  // One workspace at a time; entries of deleted affaires go.
  if (espaceGarde != &e) {
    gardes.clear();
    espaceGarde = &e;
  }
  // Pruned only when there are more entries than affaires. For example, 5 entries for 4 affaires:
  // each entry is checked and those `affaireDe` no longer finds are erased.
  if (gardes.size() > e.registre()["affaires"].nombreDeMembres()) {
    for (auto g = gardes.begin(); g != gardes.end();) {
      g = affaireDe(e.registre(), g->first) ? std::next(g) : gardes.erase(g);
    }
  }
  EntreesChiffrage in = entreesDe(e, affaire);
  auto it = gardes.find(affaire);
  if (it != gardes.end()) {
    const EntreesChiffrage& d = it->second.documents;
    // Reuse needs all five inputs to compare equal through `memeValeur`; one changed document
    // forces a new pricing.
    if (d.metre.memeValeur(in.metre) && d.prix.memeValeur(in.prix) && d.ressources.memeValeur(in.ressources) &&
        d.parametres.memeValeur(in.parametres) && d.fiche.memeValeur(in.fiche)) {
      return it->second.chiffres;
    }
  }
  // Priced through the shared LRU cache, then the documents and counts are kept together.
  const TotauxDqe& t = chiffrageDe(e, affaire).chiffrage.dqe();
  ChiffresDqe c{t.postes, t.incomplets, t.sansQuantite};
  gardes[affaire] = Entree{std::move(in), c};
  return c;
}

// Each recognised name returns a value; an unknown name falls through to nullopt.
std::optional<Valeur> executerPrix(Espace& e, const std::string& op, const Valeur& a) {
  // Views.
  if (op == "prix.vue") {
    EntreeCache& c = chiffrageDe(e, texte(a, "affaire"));
    return vue(c, "prix", [&] { return vuePrix(c.chiffrage); });
  }
  if (op == "prix.dqe") {
    EntreeCache& c = chiffrageDe(e, texte(a, "affaire"));
    return vue(c, "dqe", [&] { return dqeEnValeur(c.chiffrage); });
  }
  if (op == "prix.totaux") {
    EntreeCache& c = chiffrageDe(e, texte(a, "affaire"));
    return vue(c, "totaux", [&] { return totauxDqeEnValeur(c.chiffrage); });
  }
  if (op == "prix.diagnostics") {
    // The page may give its own `maintenant`; otherwise the workspace clock is used.
    std::string maintenant = texteOuRien(a, "maintenant").value_or(e.ports().maintenant());
    EntreeCache& c = chiffrageDe(e, texte(a, "affaire"));
    // Old prices depend on the time of asking: only the rest is cached.
    Valeur v = vue(c, "diagnostics", [&] { return vueDiagnostics(c.chiffrage, maintenant); });
    Preparation p;
    // The cached view may have been built at another time. Old prices are counted again at this
    // `maintenant`, and the view is patched only when the count differs.
    p.prixAnciens = compterPrixAnciens(datesPrixUtilises(c.chiffrage), maintenant);
    int avant = std::stoi(std::string(v["preparation"]["prixAnciens"].texte()));
    if (p.prixAnciens == avant) return v;
    Valeur prep = v["preparation"].avec("prixAnciens", Valeur::entier(p.prixAnciens));
    // The price alerts shift by the change in old prices. For example, cached `prixAnciens` 3 and
    // alerts 5, with 4 now, give alerts 5 − 3 + 4 = 6.
    Valeur alertes = v["alertes"].avec("prix", Valeur::entier(std::stoi(std::string(v["alertes"]["prix"].texte())) - avant + p.prixAnciens));
    return v.avec("preparation", prep).avec("alertes", alertes);
  }
  // Null when the poste is not in the take-off.
  if (op == "prix.poste") return detailPoste(e, texte(a, "affaire"), texte(a, "poste"));

  // Stores.
  if (op == "ressources.appliquer") return operationRessources(e, texte(a, "operation"), a["arguments"]);
  if (op == "ressources.attribuer") {
    // Done when an affaire is created: written directly, without an undo step.
    auto b = texteOuRien(a, "bibliotheque");
    std::string affaire = texte(a, "affaire");
    return Valeur(e.ecrireRessourcesHorsHistorique([&](const Valeur& s) {
      return attribuerBibliotheque(s, affaire, b ? std::optional<std::string_view>(*b) : std::nullopt);
    }));
  }
  if (op == "prix.operation") return operationPrix(e, texte(a, "affaire"), texte(a, "operation"), a["arguments"]);
  if (op == "prix.figer") {
    std::string affaire = texte(a, "affaire");
    // The take-off is refreshed first so the frozen record uses current dry costs.
    EntreeCache& c = chiffrageDe(e, affaire);
    const Valeur& ressources = c.chiffrage.entrees().ressources;
    auto b = bibliothequeDuProjet(ressources, affaire);
    // Null when the affaire has no library or its id is not in the list.
    const Valeur* bibliotheque = b ? ressources["bibliotheques"].trouver(*b) : nullptr;
    ecrirePrixSansHistorique(e, affaire,
                             figerPrix(e.document("prix", affaire), e.document("metre", affaire), e.magasin("parametres").etat(),
                                       c.chiffrage.debourse(), e.ports().maintenant(), bibliotheque));
    return Valeur(true);
  }
  if (op == "prix.liberer") {
    std::string affaire = texte(a, "affaire");
    // Freeing rewrites the record the same way, outside history, with its history emptied.
    ecrirePrixSansHistorique(e, affaire, libererPrix(e.document("prix", affaire)));
    return Valeur(true);
  }
  if (op == "prix.demo") return demonstration(e, a);
  if (op == "parametres.heuresParJour") {
    // Empty or 0 is ignored; otherwise stored, and every crew recomputed in one resources step.
    std::string valeur = texte(a, "valeur");
    // Same rule as the settings handler: an unreadable, zero or negative value answers false.
    auto h = nombreSaisi(valeur);
    if (!h || h->isZero() || h->isNegative()) return Valeur(false);
    std::string canonique = h->toString();
    e.modifierParametres([&](const Valeur&) { return Valeur::objet({{"heuresParJour", Valeur(canonique)}}); });
    GenerateurId nouvelId = e.ports().nouvelId;
    e.appliquerRessources([&](const Valeur& s) { return recalculerToutesLesEquipes(s, canonique, nouvelId); });
    return Valeur(true);
  }

  // Reckoners that change nothing.
  if (op == "prix.prixVente") {
    // The settings preview: a dry cost through the company K and rounding.
    const Valeur& p = e.magasin("parametres").etat();
    // Nothing is stored: the dry cost is run through the company K fractions and rounding setting.
    ResultatPrix r = prixVente(decimalStrict(texte(a, "debourse")), fractionsK(PourcentsK::depuis(p["k"])), arrondiDe(p["arrondi"]));
    return Valeur::objet({{"k", Valeur(r.k.toString())},
                          {"numerateur", Valeur(r.numerateur.toString())},
                          {"denominateur", Valeur(r.denominateur.toString())},
                          {"puExact", Valeur(r.puExact.toString())},
                          {"pu", Valeur(r.pu.toString())},
                          {"marge", Valeur(r.marge.toString())}});
  }
  if (op == "prix.beneficePourK") {
    PourcentsK pk = PourcentsK::depuis(a["pourcents"]);
    Decimal b = beneficePourK(decimalStrict(texte(a, "k")), fractionsK(pk));
    // The benefit is shown as a percentage rounded to 4 decimals; 0.12345678 gives "12.3457".
    return Valeur(arrondirDecimales(b * Decimal(100), 4).toString());
  }
  if (op == "prix.moyens") {
    std::string affaire = texte(a, "affaire");
    EntreeCache& c = chiffrageDe(e, affaire);
    std::optional<Decimal> debourse;
    int sans = 0;
    // Lot rows are skipped. Each poste with both a quantity and a dry cost adds quantity × cost,
    // and the others are counted in `sans`. For example, 10 × 5 and 2 × 3 give 56; `debourse`
    // stays null when no poste qualifies.
    for (const LigneArbre& l : c.chiffrage.arbre()) {
      if (l.lot) continue;
      const PosteChiffre& p = *l.poste;
      if (p.quantite.quantite && p.calcul.debourse) debourse = debourse.value_or(Decimal(0)) + *p.quantite.quantite * *p.calcul.debourse;
      else ++sans;
    }
    TotalMoyens t = totalMoyens(c.chiffrage.entrees().prix["moyens"], debourse);
    return Valeur::objet({{"total", Valeur(t.total.toString())},
                          {"lignesEnErreur", Valeur::entier(t.lignesEnErreur)},
                          {"pourcent", t.pourcent ? Valeur(t.pourcent->toString()) : Valeur()},
                          {"debourse", debourse ? Valeur(debourse->toString()) : Valeur()},
                          {"postesSansDebourse", Valeur::entier(sans)}});
  }
  if (op == "prix.ouvragesProches") {
    // Works are scored against the given designation, with an empty unit when none is given.
    auto scores = similariteDesignation(texte(a, "designation"), texteOuRien(a, "unite").value_or(""),
                                        candidatsOuvrages(e.magasin("ressources").etat()["etat"]));
    return scoresEnValeur(scores);
  }
  if (op == "ressources.couverture") {
    const Valeur& s = e.magasin("ressources").etat()["etat"];
    // The library is looked up by the given id among the current resources' libraries.
    Couverture c = couverture(s, s["bibliotheques"][texte(a, "bibliotheque")]);
    return Valeur::objet({{"renseignes", Valeur::entier(c.renseignes)},
                          {"total", Valeur::entier(c.total)},
                          {"plusAncien", c.plusAncien ? Valeur(*c.plusAncien) : Valeur()},
                          {"plusRecent", c.plusRecent ? Valeur(*c.plusRecent) : Valeur()}});
  }
  if (op == "ressources.bibliothequesProposees") {
    // The affaire form's library choice: {choix: [{id, nom, devise, type, renseignes, total}], preselection}.
    Propositions p = bibliothequesProposees(e.magasin("ressources").etat()["etat"]);
    std::vector<Valeur> choix;
    for (const BibliothequeProposee& b : p.choix) {
      choix.push_back(Valeur::objet({{"id", Valeur(b.id)},
                                     {"nom", Valeur(b.nom)},
                                     {"devise", Valeur(b.devise)},
                                     {"type", Valeur(b.type)},
                                     {"renseignes", Valeur::entier(b.couverture.renseignes)},
                                     {"total", Valeur::entier(b.couverture.total)}}));
    }
    return Valeur::objet({{"choix", Valeur::tableau(std::move(choix))},
                          {"preselection", p.preselection ? Valeur(*p.preselection) : Valeur()}});
  }
  if (op == "ressources.raisonSuppression") {
    auto r = raisonSuppression(e.magasin("ressources").etat()["etat"], texte(a, "bibliotheque"), idsDesAffaires(e));
    return r ? Valeur(*r) : Valeur();
  }
  // Names not handled here answer nullopt, leaving the caller to try other handlers.
  return std::nullopt;
}

}  // namespace ovrelia

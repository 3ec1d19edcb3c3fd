// Workspace operations of the take-off: edits (with undo), templates,
// the computation, and the editor grid's views.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/catalogue.hpp"
#include "takeoff/metre.hpp"

#include <algorithm>

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// Both the flag and the created id are returned so that the page can select the new node.
Valeur resultat(bool applique, Valeur id) {
  return Valeur::objet({{"applique", Valeur(applique)}, {"id", std::move(id)}});
}

Valeur sommaireEnValeur(const Valeur& metre) {
  std::vector<Valeur> lignes;
  // Each line copies the node it points to, so the answer does not refer back into the take-off.
  for (const LigneSommaire& l : sommaire(metre)) {
    lignes.push_back(Valeur::objet({{"id", Valeur(l.id)},
                                    {"type", Valeur(l.type)},
                                    {"profondeur", Valeur::entier(l.profondeur)},
                                    {"noeud", *l.noeud}}));
  }
  return Valeur::tableau(std::move(lignes));
}

TraductionLot traductionDe(const Valeur& traductions) {
  // A value that is not an object means no translation at all.
  if (!traductions.estObjet()) return nullptr;
  return [traductions](const std::string& cle) -> std::optional<std::string> {
    const Valeur& v = traductions[cle];
    // An empty or non-text entry gives nullopt, so the template keeps its own wording for that
    // key.
    if (v.estTexte() && !v.texte().empty()) return std::string(v.texte());
    return std::nullopt;
  };
}

// One edit of the take-off (metre.appliquer): {applique, id of the node created}.
Valeur appliquer(Espace& e, const Valeur& a) {
  GenerateurId nouvelId = e.ports().nouvelId;
  std::string affaire = texte(a, "affaire");
  std::string operation = texte(a, "operation");
  const Valeur& p = a["arguments"];
  auto selection = texteOuRien(p, "selection");
  // sel views selection, and t uses it. This is valid because t runs only inside this call.
  std::optional<std::string_view> sel = vue(selection);
  // This is filled by the transformation and stays null for operations that create nothing.
  Valeur idCree;
  Transformation t;
  if (operation == "ajouterLot" || operation == "ajouterPoste") {
    t = [&](const Valeur& m) {
      Ajout r = operation == "ajouterLot" ? ajouterLot(m, sel, nouvelId) : ajouterPoste(m, sel, nouvelId);
      idCree = Valeur(r.id);
      return r.metre;
    };
  } else if (operation == "ajouterLigne") {
    bool deduction = p["deduction"].booleen();
    t = [&](const Valeur& m) {
      auto r = ajouterLigneMetre(m, sel, nouvelId, deduction);
      // When the line cannot be added, the take-off is returned unchanged and no id is set.
      if (!r) return m;
      idCree = Valeur(r->id);
      return r->metre;
    };
  } else if (operation == "dupliquer") {
    std::string id = texte(p, "id");
    // The id is captured by value; the rest is captured by reference, because t runs before this
    // function returns.
    t = [&, id](const Valeur& m) {
      auto r = dupliquerNoeud(m, id, nouvelId);
      if (!r) return m;
      idCree = Valeur(r->id);
      return r->metre;
    };
  } else if (operation == "supprimer") {
    std::string id = texte(p, "id");
    t = [id](const Valeur& m) { return supprimerNoeud(m, id); };
  } else if (operation == "deplacer") {
    std::string id = texte(p, "id");
    // Only the text "-1" moves the node up; any other value moves it down by one.
    int pas = p["pas"].texte() == "-1" ? -1 : 1;
    t = [id, pas](const Valeur& m) { return deplacer(m, id, pas); };
  } else if (operation == "indenter" || operation == "desindenter") {
    std::string id = texte(p, "id");
    bool in = operation == "indenter";
    t = [id, in](const Valeur& m) { return in ? indenter(m, id) : desindenter(m, id); };
  } else if (operation == "modifierChamps") {
    const Valeur& changements = p["changements"];
    // Capturing a reference variable by value copies the Valeur into the lambda.
    t = [changements](const Valeur& m) { return modifierChamps(m, changements); };
  } else if (operation == "coller") {
    std::string poste = texte(p, "poste");
    const Valeur& changements = p["changements"];
    const Valeur& nouvelles = p["nouvelles"];
    t = [poste, changements, nouvelles, nouvelId](const Valeur& m) {
      return collerLignes(m, poste, changements, nouvelles, nouvelId);
    };
  } else if (operation == "inserer") {
    const Valeur& noeud = p["noeud"];
    std::size_t index = indexPositif(p, "index");
    t = [noeud, index](const Valeur& m) { return inserer(m, noeud, index); };
  } else {
    // An unknown operation throws before anything is applied.
    throw ArgumentInvalide("operation.metreInconnue", {{"operation", operation}});
  }
  bool applique = e.appliquer("metre", affaire, t);
  // The id is given only when the edit was applied; otherwise it is null even if the
  // transformation set it.
  return resultat(applique, applique ? idCree : Valeur());
}

std::vector<std::string> repliesDe(const Valeur& args) {
  std::vector<std::string> out;
  // A missing list gives no replies, and entries that are not text are skipped.
  for (const Valeur& v : args["replies"].elements()) {
    if (v.estTexte()) out.push_back(std::string(v.texte()));
  }
  return out;
}

VueDuMetre& vueDe(ContexteEspace& c, const Valeur& a) { return c.vuesMetre.vue(c.espace, texte(a, "affaire")); }

}  // namespace

// There is one cached result per affaire, kept with the take-off it was computed from. It is
// reused while memeValeur reports the current take-off the same, and recomputed otherwise.
const std::string& ContexteEspace::calculDuMetre(const std::string& affaire) {
  Valeur metre = espace.document("metre", affaire);
  auto it = calculs.find(affaire);
  if (it != calculs.end() && it->second.first.memeValeur(metre)) return it->second.second;
  // operator[] creates the entry on the first computation. The returned reference stays valid
  // until that entry is replaced.
  auto& entree = calculs[affaire];
  entree = {metre, calculMetreEnJson(calculerMetre(metre))};
  return entree.second;
}

void enregistrerMetre(RegistreOperations& r) {
  r.ajouter("metre.appliquer", [](ContexteEspace& c, const Valeur& a, Joint) { return appliquer(c.espace, a); });
  r.ajouter("metre.initialiserModele", [](ContexteEspace& c, const Valeur& a, Joint) {
    std::vector<std::string> corps;
    for (const Valeur& x : a["corps"].elements()) corps.push_back(std::string(x.texte()));
    Valeur m = construireModele(texte(a, "modele"), corps, traductionDe(a["traductions"]), c.espace.ports().nouvelId);
    return Valeur(c.espace.initialiserMetre(texte(a, "affaire"), m));
  });
  r.ajouter("metre.initialiserStructure", [](ContexteEspace& c, const Valeur& a, Joint) {
    // The company template is looked up now: one removed meanwhile leaves the take-off empty.
    std::string id = texte(a, "modele");
    // The search goes by id over the stored templates. When none matches, false is returned and
    // nothing is initialised.
    for (const Valeur& modele : c.espace.magasin("modeles").etat()["modeles"].elements()) {
      if (texteDe(modele, "id") == id) {
        return Valeur(c.espace.initialiserMetre(
            texte(a, "affaire"), construireDepuisStructure(modele["racines"], c.espace.ports().nouvelId)));
      }
    }
    return Valeur(false);
  });
  // EspaceApi::appeler answers this one from the cached text without parsing it.
  r.ajouter("metre.calcul", [](ContexteEspace& c, const Valeur& a, Joint) {
    // The cached JSON text is parsed into a Valeur here.
    return Valeur::depuisJson(c.calculDuMetre(texte(a, "affaire")));
  });
  r.ajouter("metre.sommaire", [](ContexteEspace& c, const Valeur& a, Joint) {
    return sommaireEnValeur(c.espace.document("metre", texte(a, "affaire")));
  });
  r.ajouter("metres.racines", [](ContexteEspace& c, const Valeur&, Joint) {
    // For lists of affaires: the number of top-level nodes of every take-off held,
    // without handing the take-offs themselves over (megabytes each).
    std::vector<Membre> racines;
    c.espace.magasin("metre").etat()["metres"].pourChaqueMembre([&](const std::string& id, const Valeur& m) {
      // Only the direct children of the root are counted for each take-off.
      racines.emplace_back(id, Valeur::entier(static_cast<long long>(enfantsDe(m, kRacine).size())));
    });
    return Valeur::objet(std::move(racines));
  });
  r.ajouter("metre.nombreDePostes", [](ContexteEspace& c, const Valeur& a, Joint) {
    long long postes = 0;
    c.espace.document("metre", texte(a, "affaire"))["noeuds"].pourChaqueMembre(
        [&](const std::string&, const Valeur& n) {
          // Each node of type poste counts, whatever its depth.
          if (texteDe(n, "type") == "poste") ++postes;
        });
    return Valeur::entier(postes);
  });

  // The editor grid.
  r.ajouter("metre.vue.etat", [](ContexteEspace& c, const Valeur& a, Joint) { return vueDe(c, a).etat(repliesDe(a)); });
  r.ajouter("metre.vue.rangees", [](ContexteEspace& c, const Valeur& a, Joint) {
    VueDuMetre& v = vueDe(c, a);
    std::size_t debut = indexPositif(a, "debut", 0);
    // debut defaults to 0 and fin defaults to debut. fin is raised to debut when smaller, so debut
    // 20 with fin 10 gives the empty range 20–20.
    return v.rangees(repliesDe(a), debut, std::max(debut, indexPositif(a, "fin", debut)));
  });
  r.ajouter("metre.vue.noeud", [](ContexteEspace& c, const Valeur& a, Joint) {
    VueDuMetre& v = vueDe(c, a);
    return v.noeud(repliesDe(a), texte(a, "id"));
  });
  r.ajouter("metre.vue.unites",
            [](ContexteEspace& c, const Valeur& a, Joint) { return vueDe(c, a).unitesUtilisees(); });
}

}  // namespace ovrelia

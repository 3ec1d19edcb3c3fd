#include "api/espace_api.hpp"

#include "api/prix_api.hpp"

#include "core/calc_error.hpp"
#include "core/texte.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/catalogue.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/quantites.hpp"
#include "workspace/creation.hpp"
#include "workspace/etape.hpp"
#include "workspace/parametres.hpp"
#include "workspace/pays.hpp"
#include "workspace/registre.hpp"

#include <stdexcept>

namespace ovrelia {
namespace {

class ArgumentInvalide : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

std::string texte(const Valeur& args, const char* nom) {
  const Valeur& v = args[nom];
  if (!v.estTexte()) throw ArgumentInvalide(std::string("argument textuel attendu : ") + nom);
  return std::string(v.texte());
}

std::optional<std::string> texteOuRien(const Valeur& args, const char* nom) {
  const Valeur& v = args[nom];
  if (v.estNull()) return std::nullopt;
  if (!v.estTexte()) throw ArgumentInvalide(std::string("argument textuel attendu : ") + nom);
  return std::string(v.texte());
}

std::size_t indexPositif(const Valeur& args, const char* nom) {
  const Valeur& v = args[nom];
  std::string_view t = v.texte();
  if (!v.estNombre() || t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) {
    throw ArgumentInvalide(std::string("entier positif attendu : ") + nom);
  }
  return static_cast<std::size_t>(std::stoul(std::string(t)));
}

Valeur resultat(bool applique, Valeur id = Valeur()) {
  return Valeur::objet({{"applique", Valeur(applique)}, {"id", std::move(id)}});
}

Valeur sommaireEnValeur(const Valeur& metre) {
  std::vector<Valeur> lignes;
  for (const LigneSommaire& l : sommaire(metre)) {
    lignes.push_back(Valeur::objet({{"id", Valeur(l.id)},
                                    {"type", Valeur(l.type)},
                                    {"profondeur", Valeur::entier(l.profondeur)},
                                    {"noeud", *l.noeud}}));
  }
  return Valeur::tableau(std::move(lignes));
}

TraductionLot traductionDe(const Valeur& traductions) {
  if (!traductions.estObjet()) return nullptr;
  return [traductions](const std::string& cle) -> std::optional<std::string> {
    const Valeur& v = traductions[cle];
    if (v.estTexte() && !v.texte().empty()) return std::string(v.texte());
    return std::nullopt;
  };
}

}  // namespace

EspaceApi::EspaceApi(Ports ports, Notification notification)
    : espace_(std::make_unique<Espace>(std::move(ports))),
      synchro_(std::make_unique<SynchroApi>(*espace_)),
      notification_(std::move(notification)) {
  for (const std::string& nom : Espace::nomsDesMagasins()) {
    espace_->magasin(nom).abonner([this, nom](const Valeur&, const Valeur&) {
      if (notification_) notification_(nom);
    });
  }
}

const std::string& EspaceApi::calculDuMetre(const std::string& affaire) {
  Valeur metre = espace_->document("metre", affaire);
  auto it = calculs_.find(affaire);
  if (it != calculs_.end() && it->second.first.memeValeur(metre)) return it->second.second;
  auto& entree = calculs_[affaire];
  entree = {metre, calculMetreEnJson(calculerMetre(metre))};
  return entree.second;
}

Valeur EspaceApi::executer(const std::string& op, const Valeur& a, const CorpsJoint& corpsJoint) {
  Espace& e = *espace_;
  GenerateurId nouvelId = e.ports().nouvelId;

  // Reading.
  if (op == "etat") return e.magasin(texte(a, "magasin")).etat();
  if (op == "revision") return Valeur::entier(static_cast<long long>(e.magasin(texte(a, "magasin")).revision()));
  if (op == "document") return e.document(texte(a, "magasin"), texte(a, "affaire"));
  if (op == "historique") {
    const Historique* h = e.historique(texte(a, "magasin"), texte(a, "affaire"));
    return Valeur::objet({{"passe", Valeur::entier(h ? static_cast<long long>(h->passe.size()) : 0)},
                          {"futur", Valeur::entier(h ? static_cast<long long>(h->futur.size()) : 0)}});
  }
  if (op == "purger") {
    e.purgerUneFois();
    return Valeur();
  }
  if (op == "magasin.fusionner") {
    e.magasin(texte(a, "magasin")).fusionner(a["etat"]);
    return Valeur();
  }

  // Registry.
  if (op == "affaires.creer") return Valeur(e.creerAffaire(a["champs"]));
  if (op == "affaires.creerReglee") {
    // The affaire with its VAT, library and first take-off, or nothing: {id, refus: {code, champ}}.
    auto b = texteOuRien(a, "bibliotheque");
    CreationReglee c = creerAffaireReglee(e, a["champs"], b ? std::optional<std::string_view>(*b) : std::nullopt, a["modele"]);
    return Valeur::objet({{"id", c.refus ? Valeur() : Valeur(c.id)},
                          {"refus", c.refus ? Valeur::objet({{"code", Valeur(c.refus->code)}, {"champ", Valeur(c.refus->champ)}})
                                            : Valeur()}});
  }
  if (op == "affaires.verifier") {
    auto champ = champInvalide(a["champs"]);
    return champ ? Valeur(*champ) : Valeur();
  }
  if (op == "affaires.modifier") {
    e.modifierAffaire(texte(a, "id"), a["champs"]);
    return Valeur();
  }
  if (op == "affaires.changerStatut") {
    e.changerStatut(texte(a, "id"), texte(a, "statut"));
    return Valeur();
  }
  if (op == "affaires.supprimer") {
    e.supprimerAffaire(texte(a, "id"));
    return Valeur();
  }
  if (op == "affaires.liste") {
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
      if (!etapeDemandeChiffres(statut)) etape = etapeEnValeur(etapeSuivante(statut, std::nullopt));
      else if (etapes) etape = etapeEnValeur(etapeSuivante(statut, chiffresDqe(e, id)));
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

  // Take-off and prices, with history.
  if (op == "annuler" || op == "retablir") {
    std::string magasin = texte(a, "magasin");
    if (magasin == "ressources") return Valeur(op == "annuler" ? e.annulerRessources() : e.retablirRessources());
    return Valeur(op == "annuler" ? e.annuler(magasin, texte(a, "affaire")) : e.retablir(magasin, texte(a, "affaire")));
  }
  if (op == "metre.appliquer") {
    std::string affaire = texte(a, "affaire");
    std::string operation = texte(a, "operation");
    const Valeur& p = a["arguments"];
    auto selection = texteOuRien(p, "selection");
    std::optional<std::string_view> sel = selection ? std::optional<std::string_view>(*selection) : std::nullopt;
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
        if (!r) return m;
        idCree = Valeur(r->id);
        return r->metre;
      };
    } else if (operation == "dupliquer") {
      std::string id = texte(p, "id");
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
      int pas = p["pas"].texte() == "-1" ? -1 : 1;
      t = [id, pas](const Valeur& m) { return deplacer(m, id, pas); };
    } else if (operation == "indenter" || operation == "desindenter") {
      std::string id = texte(p, "id");
      bool in = operation == "indenter";
      t = [id, in](const Valeur& m) { return in ? indenter(m, id) : desindenter(m, id); };
    } else if (operation == "modifierChamps") {
      Valeur changements = p["changements"];
      t = [changements](const Valeur& m) { return modifierChamps(m, changements); };
    } else if (operation == "inserer") {
      Valeur noeud = p["noeud"];
      std::size_t index = indexPositif(p, "index");
      t = [noeud, index](const Valeur& m) { return inserer(m, noeud, index); };
    } else {
      throw ArgumentInvalide("opération de métré inconnue : " + operation);
    }
    bool applique = e.appliquer("metre", affaire, t);
    return resultat(applique, applique ? idCree : Valeur());
  }
  if (op == "metre.initialiserModele") {
    std::vector<std::string> corps;
    for (const Valeur& c : a["corps"].elements()) corps.push_back(std::string(c.texte()));
    Valeur m = construireModele(texte(a, "modele"), corps, traductionDe(a["traductions"]), nouvelId);
    return Valeur(e.initialiserMetre(texte(a, "affaire"), m));
  }
  if (op == "metre.initialiserStructure") {
    // The company template is looked up now: one removed meanwhile leaves the take-off empty.
    std::string id = texte(a, "modele");
    for (const Valeur& modele : e.magasin("modeles").etat()["modeles"].elements()) {
      if (texteDe(modele, "id") == id) {
        return Valeur(e.initialiserMetre(texte(a, "affaire"), construireDepuisStructure(modele["racines"], nouvelId)));
      }
    }
    return Valeur(false);
  }
  if (op == "metre.calcul") return Valeur::depuisJson(calculDuMetre(texte(a, "affaire")));
  if (op == "metre.sommaire") return sommaireEnValeur(e.document("metre", texte(a, "affaire")));
  if (op == "metres.racines") {
    // For lists of affaires: the number of top-level nodes of every take-off held,
    // without handing the take-offs themselves over (megabytes each).
    std::vector<Membre> racines;
    e.magasin("metre").etat()["metres"].pourChaqueMembre([&](const std::string& id, const Valeur& m) {
      racines.emplace_back(id, Valeur::entier(static_cast<long long>(enfantsDe(m, kRacine).size())));
    });
    return Valeur::objet(std::move(racines));
  }
  if (op == "metre.nombreDePostes") {
    long long postes = 0;
    e.document("metre", texte(a, "affaire"))["noeuds"].pourChaqueMembre([&](const std::string&, const Valeur& n) {
      if (texteDe(n, "type") == "poste") ++postes;
    });
    return Valeur::entier(postes);
  }
  if (op == "prix.appliquer") {
    // Lays the given top-level fields over the affaire's pricing record.
    Valeur champs = a["champs"];
    return Valeur(e.appliquer("prix", texte(a, "affaire"), [champs](const Valeur& p) {
      Valeur r = p;
      champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) { r = r.avec(nom, v); });
      return r;
    }));
  }

  // Settings, templates, tabs.
  if (op == "parametres.modifier") {
    Valeur champs = a["champs"];
    e.modifierParametres([champs](const Valeur&) { return champs; });
    return Valeur();
  }
  if (op == "parametres.changerPays") {
    std::string pays = texte(a, "pays");
    e.modifierParametres([pays](const Valeur& p) { return changementPaysEntreprise(p, pays); });
    return Valeur();
  }
  if (op == "modeles.enregistrer") {
    std::string brut = texte(a, "nom");
    std::string nom(trimSpaces(brut));
    if (nom.empty()) throw ArgumentInvalide("nom du modèle vide");
    Valeur racines = extraireStructure(e.document("metre", texte(a, "affaire")), a["inclurePostes"].booleen());
    Valeur modele = Valeur::objet({{"id", Valeur(nouvelId())},
                                   {"nom", Valeur(nom)},
                                   {"creeLe", Valeur(e.ports().maintenant())},
                                   {"racines", racines}});
    e.ajouterModele(modele);
    return modele;
  }
  if (op == "modeles.supprimer") {
    e.supprimerModele(texte(a, "id"));
    return Valeur();
  }
  if (op == "modeles.compter") {
    CompteStructure c = compterStructure(a["racines"]);
    return Valeur::objet({{"lots", Valeur::entier(c.lots)}, {"postes", Valeur::entier(c.postes)}});
  }
  if (op == "onglets.remplacer") {
    e.magasin("onglets").fusionner(Valeur::objet({{"onglets", a["onglets"]}}));
    return Valeur();
  }

  // Reference data.
  if (op == "pays.liste") {
    std::vector<Valeur> liste;
    for (const Pays& p : listeDesPays()) {
      liste.push_back(Valeur::objet({{"code", Valeur(p.code)}, {"devise", Valeur(p.devise)}, {"pack", Valeur(aUnPack(p.code))}}));
    }
    return Valeur::tableau(std::move(liste));
  }
  if (op == "pays.pack") {
    PackPays p = packDuPays(texte(a, "pays"), texteOuRien(a, "devise").value_or("XOF"));
    std::vector<Valeur> ids(p.identifiants.begin(), p.identifiants.end());
    return Valeur::objet({{"code", p.code.empty() ? Valeur() : Valeur(p.code)},
                          {"devise", Valeur(p.devise)},
                          {"tva", p.tva ? Valeur(*p.tva) : Valeur()},
                          {"document", Valeur(p.document)},
                          {"identifiants", Valeur::tableau(std::move(ids))},
                          {"source", Valeur(p.source)}});
  }
  if (op == "catalogue.modeles") {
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
  if (auto r = vuesMetre_.executer(e, op, a)) return *r;
  if (auto r = executerPrix(e, op, a)) return *r;
  if (auto r = synchro_->executer(op, a, corpsJoint)) return *r;
  throw ArgumentInvalide("opération inconnue : " + op);
}

std::string EspaceApi::appeler(const std::string& operation, const std::string& argumentsJson, const CorpsJoint& corpsJoint) {
  auto echec = [](const char* type, const std::string& message) {
    return Valeur::objet({{"ok", Valeur(false)},
                          {"erreur", Valeur::objet({{"type", Valeur(type)}, {"message", Valeur(message)}})}})
        .enJson();
  };
  try {
    Valeur args = argumentsJson.empty() ? Valeur::objet() : Valeur::depuisJson(argumentsJson);
    if (!args.estObjet()) return echec("ArgumentInvalide", "les arguments doivent être un objet JSON");
    std::string out = "{\"ok\":true,\"resultat\":";
    if (operation == "metre.calcul") {
      // Large and asked for after every change: answered from its cached text.
      out += calculDuMetre(texte(args, "affaire"));
      out += "}";
      return out;
    }
    executer(operation, args, corpsJoint).ecrireJson(out);
    out += "}";
    return out;
  } catch (const CalcError& e) {
    return echec("CalcError", e.what());
  } catch (const ErreurMetre& e) {
    return echec("ErreurMetre", e.what());
  } catch (const std::exception& e) {
    return echec("ArgumentInvalide", e.what());
  }
}

}  // namespace ovrelia

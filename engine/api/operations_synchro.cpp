// Document sync operations of the workspace. The engine keeps the sync's
// state and makes every decision; the page keeps the timers and the transport
// and calls, in turn:
//   synchro.demarrer {organisation, lectureSeule} → {suite, chemin, session}
//   synchro.charger {session, reponse} → {ok}
//   synchro.planifier → {planifier}
//   synchro.envoyer → {ecritures: [{id, chemin, corps: {version, contenu}}]}
//   synchro.repondre {id, reponse} → {continuer}
//   synchro.terminerEnvoi {inattendu} → {}
//   synchro.tirer → {chemin (null: nothing to pull), session}
//   synchro.recevoirTirage {session, reponse} → {planifier}
//   synchro.arreter {vider} → {}
//   synchro.etat → {organisation, lectureSeule}
// Every answer also carries the published state {etat, conflits, lectureSeule, refus}. An answer
// `reponse` is {statut: number, corps} or {statut: "reseau"}; instead of
// `corps`, {texte: "<the body as it came>"} or {corpsJoint: true} with the
// body handed beside the arguments as bytes (a whole workspace is megabytes:
// it is then neither parsed nor escaped again in JavaScript).
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "synchro/connus.hpp"
#include "synchro/ecritures.hpp"

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

// A documents answer keeps its text, read later document by document; any
// other answer is parsed here (a body that is not JSON reads as none).
ReponseService lireReponse(const Valeur& r, const CorpsJoint& joint, bool documents) {
  if (!r.estObjet()) throw ArgumentInvalide("synchro.reponseAttendue");
  const Valeur& statut = r["statut"];
  if (statut.estTexte() && statut.texte() == "reseau") return {};
  auto code = versionDe(statut);
  if (!code || *code > 999) throw ArgumentInvalide("synchro.statutInvalide");
  ReponseService reponse{static_cast<int>(*code), r["corps"], nullptr};
  std::shared_ptr<const std::string> texte;
  if (r["corpsJoint"].booleen()) {
    if (!joint) throw ArgumentInvalide("synchro.corpsJointAttendu");
    texte = joint;
  } else if (const Valeur* t = r.trouver("texte"); t && t->estTexte()) {
    texte = std::make_shared<const std::string>(t->texte());
  }
  if (!texte) return reponse;
  if (documents) {
    reponse.texte = std::move(texte);
    return reponse;
  }
  try {
    reponse.corps = Valeur::depuisJson(*texte);
  } catch (const ErreurJson&) {
    reponse.corps = Valeur();
  }
  return reponse;
}

long long sessionDe(const Valeur& a) {
  auto s = versionDe(a["session"]);
  if (!s) throw ArgumentInvalide("synchro.sessionAttendue");
  return *s;
}

// The answer's own members, followed by the published state.
Valeur avecEtat(Synchro& s, std::vector<Membre> r) {
  r.emplace_back("etat", Valeur(s.etat()));
  r.emplace_back("conflits", Valeur::entier(s.conflits()));
  r.emplace_back("lectureSeule", Valeur(s.lectureSeule()));
  r.emplace_back("refus", s.refus().empty() ? Valeur() : Valeur(s.refus()));
  return Valeur::objet(std::move(r));
}

}  // namespace

void enregistrerSynchro(RegistreOperations& r) {
  r.ajouter("synchro.demarrer", [](ContexteEspace& c, const Valeur& a, Joint) {
    Synchro& s = c.synchro;
    Synchro::Suite suite = s.demarrer(texte(a, "organisation"), a["lectureSeule"].booleen());
    const char* nom = suite == Synchro::Suite::Rien ? "rien" : suite == Synchro::Suite::Arreter ? "arreter" : "charger";
    return avecEtat(s, {{"suite", Valeur(nom)},
                        {"chemin", suite == Synchro::Suite::Charger ? Valeur("/documents") : Valeur()},
                        {"session", Valeur::entier(s.session())}});
  });
  r.ajouter("synchro.charger", [](ContexteEspace& c, const Valeur& a, Joint joint) {
    return avecEtat(c.synchro,
                    {{"ok", Valeur(c.synchro.charger(sessionDe(a), lireReponse(a["reponse"], joint, true)))}});
  });
  r.ajouter("synchro.planifier", [](ContexteEspace& c, const Valeur&, Joint) {
    return avecEtat(c.synchro, {{"planifier", Valeur(c.synchro.planifier())}});
  });
  r.ajouter("synchro.envoyer", [](ContexteEspace& c, const Valeur&, Joint) {
    std::vector<Valeur> ecritures;
    for (const Ecriture& e : c.synchro.envoyer()) {
      ecritures.push_back(
          Valeur::objet({{"id", Valeur(e.id)},
                         {"chemin", Valeur(cheminDocument(e.id))},
                         {"corps", Valeur::objet({{"version", Valeur::entier(e.version)}, {"contenu", e.contenu}})}}));
    }
    return avecEtat(c.synchro, {{"ecritures", Valeur::tableau(std::move(ecritures))}});
  });
  r.ajouter("synchro.repondre", [](ContexteEspace& c, const Valeur& a, Joint joint) {
    return avecEtat(c.synchro, {{"continuer",
                                 Valeur(c.synchro.repondre(texte(a, "id"), lireReponse(a["reponse"], joint, false)))}});
  });
  r.ajouter("synchro.terminerEnvoi", [](ContexteEspace& c, const Valeur& a, Joint) {
    c.synchro.terminerEnvoi(a["inattendu"].booleen());
    return avecEtat(c.synchro, {});
  });
  r.ajouter("synchro.tirer", [](ContexteEspace& c, const Valeur&, Joint) {
    auto chemin = c.synchro.cheminTirage();
    return avecEtat(
        c.synchro, {{"chemin", chemin ? Valeur(*chemin) : Valeur()}, {"session", Valeur::entier(c.synchro.session())}});
  });
  r.ajouter("synchro.recevoirTirage", [](ContexteEspace& c, const Valeur& a, Joint joint) {
    return avecEtat(
        c.synchro,
        {{"planifier", Valeur(c.synchro.recevoirTirage(sessionDe(a), lireReponse(a["reponse"], joint, true)))}});
  });
  r.ajouter("synchro.arreter", [](ContexteEspace& c, const Valeur& a, Joint) {
    c.synchro.arreter(a["vider"].booleen());
    return avecEtat(c.synchro, {});
  });
  r.ajouter("synchro.etat", [](ContexteEspace& c, const Valeur&, Joint) {
    Synchro& s = c.synchro;
    return avecEtat(s, {{"organisation", s.organisation() ? Valeur(*s.organisation()) : Valeur()},
                        {"lectureSeule", Valeur(s.lectureSeule())}});
  });
}

}  // namespace ovrelia

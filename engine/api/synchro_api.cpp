/*
 * Turns "synchro." operations into calls on the Synchro object and packs each outcome into a JSON
 * object. A service reply comes in the arguments with a status and an inline body, a text, or a
 * flag naming the body handed beside the arguments. lireReponse converts it into a ReponseService.
 * Every recognized operation appends the current state and conflict count to its result. Unknown
 * names, with or without the prefix, give none so the caller can try elsewhere.
 */
#include "api/synchro_api.hpp"

#include <stdexcept>

namespace ovrelia {
namespace {

// `joint`: the body handed beside the arguments (see SynchroApi::executer).
// A documents answer keeps its text, read later document by document; any
// other answer is parsed here (a body that is not JSON reads as none).
ReponseService lireReponse(const Valeur& r, const CorpsJoint& joint, bool documents) {
  if (!r.estObjet()) throw std::invalid_argument("réponse du service attendue");
  const Valeur& statut = r["statut"];
  // A "reseau" status returns an empty ReponseService before any status or body checks.
  if (statut.estTexte() && statut.texte() == "reseau") return {};
  auto code = versionDe(statut);
  // The status must give a value from versionDe that is at most 999; e.g. 404 passes and 1000
  // throws.
  if (!code || *code > 999) throw std::invalid_argument("statut de réponse invalide");
  ReponseService reponse{static_cast<int>(*code), r["corps"], nullptr};
  std::shared_ptr<const std::string> texte;
  // The corpsJoint flag wins over an inline "texte"; the joint body is shared through the pointer,
  // not copied.
  if (r["corpsJoint"].booleen()) {
    if (!joint) throw std::invalid_argument("corps joint attendu");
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
    // Parsed text replaces any inline "corps"; text that is not JSON leaves a null body instead of
    // failing the call.
    reponse.corps = Valeur::depuisJson(*texte);
  } catch (const ErreurJson&) {
    reponse.corps = Valeur();
  }
  return reponse;
}

std::string texteRequis(const Valeur& a, const char* nom) {
  if (!a[nom].estTexte()) throw std::invalid_argument(std::string("argument textuel attendu : ") + nom);
  return std::string(a[nom].texte());
}

long long sessionDe(const Valeur& a) {
  auto s = versionDe(a["session"]);
  if (!s) throw std::invalid_argument("session attendue");
  return *s;
}

}  // namespace

std::optional<Valeur> SynchroApi::executer(const std::string& op, const Valeur& a, const CorpsJoint& joint) {
  if (!op.starts_with("synchro.")) return std::nullopt;
  Synchro& s = synchro_;
  std::vector<Membre> r;

  if (op == "synchro.demarrer") {
    Synchro::Suite suite = s.demarrer(texteRequis(a, "organisation"), a["lectureSeule"].booleen());
    // Maps the three Suite values to names; only Charger also returns a path to load from.
    const char* nom = suite == Synchro::Suite::Rien ? "rien" : suite == Synchro::Suite::Arreter ? "arreter" : "charger";
    r = {{"suite", Valeur(nom)},
         {"chemin", suite == Synchro::Suite::Charger ? Valeur("/documents") : Valeur()},
         {"session", Valeur::entier(s.session())}};
  } else if (op == "synchro.charger") {
    r = {{"ok", Valeur(s.charger(sessionDe(a), lireReponse(a["reponse"], joint, true)))}};
  } else if (op == "synchro.planifier") {
    r = {{"planifier", Valeur(s.planifier())}};
  } else if (op == "synchro.envoyer") {
    std::vector<Valeur> ecritures;
    for (const Ecriture& e : s.envoyer()) {
      ecritures.push_back(Valeur::objet(
          {{"id", Valeur(e.id)},
           {"chemin", Valeur(cheminDocument(e.id))},
           {"corps", Valeur::objet({{"version", Valeur::entier(e.version)}, {"contenu", e.contenu}})}}));
    }
    r = {{"ecritures", Valeur::tableau(std::move(ecritures))}};
  } else if (op == "synchro.repondre") {
    r = {{"continuer", Valeur(s.repondre(texteRequis(a, "id"), lireReponse(a["reponse"], joint, false)))}};
  } else if (op == "synchro.terminerEnvoi") {
    s.terminerEnvoi(a["inattendu"].booleen());
  } else if (op == "synchro.tirer") {
    auto chemin = s.cheminTirage();
    r = {{"chemin", chemin ? Valeur(*chemin) : Valeur()}, {"session", Valeur::entier(s.session())}};
  } else if (op == "synchro.recevoirTirage") {
    r = {{"planifier", Valeur(s.recevoirTirage(sessionDe(a), lireReponse(a["reponse"], joint, true)))}};
  } else if (op == "synchro.arreter") {
    s.arreter(a["vider"].booleen());
  } else if (op == "synchro.etat") {
    r = {{"organisation", s.organisation() ? Valeur(*s.organisation()) : Valeur()},
         {"lectureSeule", Valeur(s.lectureSeule())}};
  } else {
    return std::nullopt;
  }
  // Added after every branch, including terminerEnvoi and arreter, which set nothing else, so
  // those answer with only the state and conflict count.
  r.emplace_back("etat", Valeur(s.etat()));
  r.emplace_back("conflits", Valeur::entier(s.conflits()));
  return Valeur::objet(std::move(r));
}

}  // namespace ovrelia

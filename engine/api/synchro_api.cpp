#include "api/synchro_api.hpp"

#include <stdexcept>

namespace ovrelia {
namespace {

ReponseService lireReponse(const Valeur& r) {
  if (!r.estObjet()) throw std::invalid_argument("réponse du service attendue");
  const Valeur& statut = r["statut"];
  if (statut.estTexte() && statut.texte() == "reseau") return {};
  auto code = versionDe(statut);
  if (!code || *code > 999) throw std::invalid_argument("statut de réponse invalide");
  // The page may hand over the body's text as it came (a workspace is megabytes
  // of JSON: parsing it in JavaScript only to write it again costs seconds).
  if (const Valeur* texte = r.trouver("texte"); texte && texte->estTexte()) {
    try {
      return {static_cast<int>(*code), Valeur::depuisJson(texte->texte())};
    } catch (const ErreurJson&) {
      return {static_cast<int>(*code), Valeur()};  // a body that is not JSON reads as none
    }
  }
  return {static_cast<int>(*code), r["corps"]};
}

std::string texteRequis(const Valeur& a, const char* nom) {
  if (!a[nom].estTexte()) throw std::invalid_argument(std::string("argument textuel attendu : ") + nom);
  return a[nom].texte();
}

long long sessionDe(const Valeur& a) {
  auto s = versionDe(a["session"]);
  if (!s) throw std::invalid_argument("session attendue");
  return *s;
}

}  // namespace

std::optional<Valeur> SynchroApi::executer(const std::string& op, const Valeur& a) {
  if (!op.starts_with("synchro.")) return std::nullopt;
  Synchro& s = synchro_;
  std::vector<Membre> r;

  if (op == "synchro.demarrer") {
    Synchro::Suite suite = s.demarrer(texteRequis(a, "organisation"), a["lectureSeule"].booleen());
    const char* nom = suite == Synchro::Suite::Rien ? "rien" : suite == Synchro::Suite::Arreter ? "arreter" : "charger";
    r = {{"suite", Valeur(nom)},
         {"chemin", suite == Synchro::Suite::Charger ? Valeur("/documents") : Valeur()},
         {"session", Valeur::entier(s.session())}};
  } else if (op == "synchro.charger") {
    r = {{"ok", Valeur(s.charger(sessionDe(a), lireReponse(a["reponse"])))}};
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
    r = {{"continuer", Valeur(s.repondre(texteRequis(a, "id"), lireReponse(a["reponse"])))}};
  } else if (op == "synchro.terminerEnvoi") {
    s.terminerEnvoi(a["inattendu"].booleen());
  } else if (op == "synchro.tirer") {
    auto chemin = s.cheminTirage();
    r = {{"chemin", chemin ? Valeur(*chemin) : Valeur()}, {"session", Valeur::entier(s.session())}};
  } else if (op == "synchro.recevoirTirage") {
    r = {{"planifier", Valeur(s.recevoirTirage(sessionDe(a), lireReponse(a["reponse"])))}};
  } else if (op == "synchro.arreter") {
    s.arreter(a["vider"].booleen());
  } else if (op == "synchro.etat") {
    r = {{"organisation", s.organisation() ? Valeur(*s.organisation()) : Valeur()},
         {"lectureSeule", Valeur(s.lectureSeule())}};
  } else {
    return std::nullopt;
  }
  r.emplace_back("etat", Valeur(s.etat()));
  r.emplace_back("conflits", Valeur::entier(s.conflits()));
  return Valeur::objet(std::move(r));
}

}  // namespace ovrelia

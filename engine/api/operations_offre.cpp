// Workspace operations of the bid: the affaire cycle (actions offered, what a
// confirmation must say, performing an action), the submitted versions and
// their comparison, and the points to check before submitting.
#include "api/arguments.hpp"
#include "api/gel_prix.hpp"
#include "api/registre_operations.hpp"
#include "documents/versions.hpp"
#include "pricing/diagnostics.hpp"
#include "pricing/montants.hpp"
#include "pricing/vues.hpp"
#include "workspace/cycle.hpp"
#include "workspace/etape.hpp"
#include "workspace/registre.hpp"

#include <algorithm>
#include <unordered_map>

namespace ovrelia {
namespace {

using Joint = const CorpsJoint&;

Valeur actionEnValeur(const ActionCycle& a) {
  return Valeur::objet({{"action", Valeur(a.action)},
                        {"cible", Valeur(a.cible)},
                        {"principale", Valeur(a.principale)},
                        {"prix", Valeur(nomEffetPrix(a.prix))}});
}

Valeur etatCycle(Espace& e, const std::string& affaire) {
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  if (!fiche) return Valeur();
  std::string statut(texteDe(*fiche, "statut"));
  std::vector<Valeur> actions;
  Valeur retour;
  for (const ActionCycle& a : actionsDuStatut(statut)) {
    actions.push_back(actionEnValeur(a));
    if (a.cible == "brouillon") retour = actionEnValeur(a);
  }
  auto depuis = statutDepuis(e.registre(), affaire);
  return Valeur::objet({{"statut", Valeur(statut)},
                        {"depuis", depuis ? Valeur(*depuis) : Valeur()},
                        {"actions", Valeur::tableau(std::move(actions))},
                        {"retour", retour},
                        {"modifiable", Valeur(e.estModifiable(affaire))},
                        {"lectureSeule", Valeur(e.lectureSeule())}});
}

// Performs an action without asking. False, with nothing changed, when the
// affaire is unknown or its status does not offer the action.
bool executerAction(ContexteEspace& x, const std::string& affaire, const std::string& action) {
  Espace& e = x.espace;
  e.exigerModifiable();
  const Valeur* fiche = affaireDe(e.registre(), affaire);
  if (!fiche) return false;
  ActionCycle a = actionOfferte(texteDe(*fiche, "statut"), action);
  if (a.action.empty()) return false;
  std::string devise(texteDe(*fiche, "devise"));
  if (a.prix == EffetPrix::Figer) {
    figerPrixAffaire(x, affaire);
    // The version is the bill as the frozen prices give it; a bill that cannot
    // be computed is recorded empty rather than not at all.
    CachePrix::Entree& c = x.prix.chiffrage(e, affaire);
    Valeur photo = instantane(c.chiffrage).value_or(instantaneVide(devise));
    e.ajouterVersion(affaire, Valeur::objet({{"id", Valeur(e.ports().nouvelId())},
                                             {"date", Valeur(e.ports().maintenant())},
                                             {"devise", photo["devise"]},
                                             {"totalHt", photo["totalHt"]},
                                             {"lignes", photo["lignes"]}}));
  }
  e.changerStatut(affaire, a.cible);
  if (a.prix == EffetPrix::Liberer) libererPrixAffaire(e, affaire);
  return true;
}

// The postes with diagnostics, in the order found: the first `maximum` with
// their code, designation, section and diagnostics, and how many there are.
Valeur pointsAVerifier(Chiffrage& c, std::size_t maximum) {
  Diagnostics d = diagnostiquer(c);
  std::vector<std::string> ordre;
  std::unordered_map<std::string, bool> vus;
  for (const Diagnostic& x : d.liste) {
    if (!vus[x.posteId]) {
      vus[x.posteId] = true;
      ordre.push_back(x.posteId);
    }
  }
  std::vector<Valeur> liste;
  for (std::size_t i = 0; i < ordre.size() && i < maximum; ++i) {
    const PosteChiffre* p = c.poste(ordre[i]);
    const std::vector<Diagnostic>& diags = d.parPoste[ordre[i]];
    std::vector<Valeur> v;
    for (const Diagnostic& x : diags) v.push_back(diagnosticEnValeur(x));
    liste.push_back(Valeur::objet({{"poste", Valeur(ordre[i])},
                                   {"code", Valeur(p ? texteDe(p->noeud, "code") : "")},
                                   {"designation", Valeur(p ? texteDe(p->noeud, "designation") : "")},
                                   {"section", Valeur(sectionDiagnostic(diags.front().code))},
                                   {"diagnostics", Valeur::tableau(std::move(v))}}));
  }
  long long autres = static_cast<long long>(ordre.size()) - static_cast<long long>(liste.size());
  return Valeur::objet({{"postes", Valeur::entier(static_cast<long long>(ordre.size()))},
                        {"liste", Valeur::tableau(std::move(liste))},
                        {"autres", Valeur::entier(autres)}});
}

// What the confirmation of `remettre` must say: the total, the warnings, the points to check.
Valeur confirmation(ContexteEspace& x, const std::string& affaire, const std::string& maintenant) {
  Espace& e = x.espace;
  CachePrix::Entree& c = x.prix.chiffrage(e, affaire);
  const TotauxDqe& t = c.chiffrage.dqe();
  const char* dqe = t.postes == 0 ? "absent" : t.disponible ? "calcule" : "incalculable";
  Preparation p = etatPreparation(c.chiffrage, maintenant);
  return Valeur::objet({{"dqe", Valeur(dqe)},
                        {"totalHt", t.disponible && t.postes > 0 ? Valeur(t.totalHt.toString()) : Valeur()},
                        {"devise", Valeur(t.devise)},
                        {"decimales", Valeur::entier(t.decimales)},
                        {"incomplets", Valeur::entier(t.disponible ? t.incomplets : 0)},
                        {"installationVide", Valeur(p.installationVide)},
                        {"prixAnciens", Valeur::entier(p.prixAnciens)},
                        {"points", pointsAVerifier(c.chiffrage, 8)}});
}

Valeur versionsDe(Espace& e, const std::string& affaire) {
  const Valeur& v = e.magasin("versions").etat()["versions"][affaire];
  return v.estTableau() ? v : Valeur::tableau();
}

// The snapshot of the study in progress, kept while its pricing is unchanged
// (the comparison dialog asks again after every change of any store); null without a DQE.
Valeur photoEnCours(CachePrix::Entree& c) {
  return CachePrix::vue(c, "instantane", [&] {
    auto v = instantane(c.chiffrage);
    return v ? *v : Valeur();
  });
}

// A side of a comparison: a version by its number, or the study in progress (null).
Valeur cote(ContexteEspace& x, const std::string& affaire, const Valeur& numero) {
  if (numero.estNull()) {
    CachePrix::Entree& c = x.prix.chiffrage(x.espace, affaire);
    Valeur v = photoEnCours(c);
    return v.estNull() ? instantaneVide(c.chiffrage.dqe().devise) : v;
  }
  std::string n(numero.estTexte() ? numero.texte() : numero.enJson());
  const Valeur versions = versionsDe(x.espace, affaire);
  for (const Valeur& v : versions.elements()) {
    if (v["numero"].enJson() == n) return v;
  }
  throw ArgumentInvalide("versions.inconnue", {{"numero", n}});
}

}  // namespace

void enregistrerOffre(RegistreOperations& r) {
  r.ajouter("cycle.etat",
            [](ContexteEspace& x, const Valeur& a, Joint) { return etatCycle(x.espace, texte(a, "affaire")); });
  r.ajouter("cycle.executer", [](ContexteEspace& x, const Valeur& a, Joint) {
    return Valeur(executerAction(x, texte(a, "affaire"), texte(a, "action")));
  });
  r.ajouter("cycle.confirmation", [](ContexteEspace& x, const Valeur& a, Joint) {
    return confirmation(x, texte(a, "affaire"), texteOuRien(a, "maintenant").value_or(x.espace.ports().maintenant()));
  });
  r.ajouter("cycle.points", [](ContexteEspace& x, const Valeur& a, Joint) {
    return pointsAVerifier(x.prix.chiffrage(x.espace, texte(a, "affaire")).chiffrage, indexPositif(a, "maximum", 12));
  });
  r.ajouter("cycle.etape", [](ContexteEspace& x, const Valeur& a, Joint) {
    std::string affaire = texte(a, "affaire");
    const Valeur* fiche = affaireDe(x.espace.registre(), affaire);
    if (!fiche) return Valeur();
    std::string statut(texteDe(*fiche, "statut"));
    std::optional<ChiffresDqe> chiffres;
    if (etapeDemandeChiffres(statut)) chiffres = x.prix.chiffresDqe(x.espace, affaire);
    return etapeEnValeur(etapeSuivante(statut, chiffres));
  });
  r.ajouter("versions.liste", [](ContexteEspace& x, const Valeur& a, Joint) {
    // With the decimals of each version's currency, which the page writes its totals with.
    std::vector<Valeur> liste;
    const Valeur versions = versionsDe(x.espace, texte(a, "affaire"));
    for (const Valeur& v : versions.elements())
      liste.push_back(v.avec("decimales", Valeur::entier(decimalesDevise(texteDe(v, "devise")))));
    return Valeur::tableau(std::move(liste));
  });
  r.ajouter("versions.instantane", [](ContexteEspace& x, const Valeur& a, Joint) {
    return photoEnCours(x.prix.chiffrage(x.espace, texte(a, "affaire")));
  });
  r.ajouter("versions.comparer", [](ContexteEspace& x, const Valeur& a, Joint) {
    std::string affaire = texte(a, "affaire");
    Valeur c =
        comparer(cote(x, affaire, a["reference"]), cote(x, affaire, a["comparee"]), a["seulementEcarts"].booleen());
    return c.avec("decimalesA", Valeur::entier(decimalesDevise(texteDe(c, "deviseA"))))
        .avec("decimalesB", Valeur::entier(decimalesDevise(texteDe(c, "deviseB"))));
  });
}

}  // namespace ovrelia

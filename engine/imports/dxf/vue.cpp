/*
 * Turns a read DXF plan into JSON values: a summary of the drawing itself, and per-layer totals
 * with the measures derived from them for an optional zone and a chosen unit. Every real goes
 * through one formatter, so it keeps full double precision and is never NaN or infinity in the
 * output. A zone sent back by the caller is checked here before it reaches the totals.
 */
#include "imports/dxf/vue.hpp"

#include "core/messages.hpp"
#include "imports/dxf/paires.hpp"

#include <cmath>
#include <cstdio>

namespace ovrelia::dxf {
namespace {

// Seventeen significant digits are enough for a double to read back as the same value; a
// non-finite value is written as 0 so the output stays a valid number.
Valeur reel(double v) {
  if (!std::isfinite(v)) v = 0;
  char tampon[40];
  std::snprintf(tampon, sizeof tampon, "%.17g", v);
  return Valeur::nombre(tampon);
}

Valeur boiteEnValeur(const Boite& b) { return Valeur::tableau({reel(b[0]), reel(b[1]), reel(b[2]), reel(b[3])}); }

// Each map entry becomes a member with an integer value, in the map's key order, so names come out
// sorted.
Valeur comptes(const std::map<std::string, long long>& m) {
  std::vector<Membre> v;
  for (const auto& [nom, n] : m) v.emplace_back(nom, Valeur::entier(n));
  return Valeur::objet(std::move(v));
}

}  // namespace

Valeur resumeEnValeur(const PlanDxf& plan) {
  // uniteDeduite is true only when uniteEnUsage settled on a unit other than the header's
  // plan.unites.
  const int unite = uniteEnUsage(plan);
  std::vector<Valeur> calques(plan.calques.begin(), plan.calques.end());
  std::vector<Valeur> imbriques(plan.blocsImbriques.begin(), plan.blocsImbriques.end());
  return Valeur::objet({{"version", plan.version},
                        {"unites", Valeur::entier(plan.unites)},
                        {"unite", Valeur::entier(unite)},
                        {"uniteDeduite", unite != plan.unites},
                        {"objetsEspacePapier", Valeur::entier(plan.objetsEspacePapier)},
                        {"nombreObjets", Valeur::entier(static_cast<long long>(plan.objets.size()))},
                        {"boite", boiteEnValeur(plan.boite)},
                        {"cadre", boiteEnValeur(plan.cadre)},
                        {"origine", Valeur::tableau({reel(plan.origine[0]), reel(plan.origine[1])})},
                        {"calques", Valeur::tableau(std::move(calques))},
                        {"blocsImbriques", Valeur::tableau(std::move(imbriques))}});
}

Valeur mesuresEnValeur(const PlanDxf& plan, const std::optional<Boite>& zone, int unite) {
  // The layer totals are computed once and feed both the calques array and the measures, so both
  // describe the same zone.
  const std::vector<ResumeCalque> calques = totaliser(plan, zone);
  std::vector<Valeur> vc;
  for (const ResumeCalque& c : calques) {
    std::vector<Valeur> textes(c.textes.begin(), c.textes.end());
    vc.push_back(Valeur::objet({{"nom", c.nom},
                                {"habillage", calqueDHabillage(c.nom)},
                                {"objets", comptes(c.objets)},
                                {"longueurOuverte", reel(c.longueurOuverte)},
                                {"perimetreContours", reel(c.perimetreContours)},
                                {"surfaceContours", reel(c.surfaceContours)},
                                {"nombreContours", Valeur::entier(c.nombreContours)},
                                {"surfaceHachures", reel(c.surfaceHachures)},
                                {"nombreHachures", Valeur::entier(c.nombreHachures)},
                                {"blocs", comptes(c.blocs)},
                                {"textes", Valeur::tableau(std::move(textes))}}));
  }
  std::vector<Valeur> vm;
  for (const MesurePlan& m : mesurer(calques, unite)) {
    // A measure without a family gets null rather than an empty string.
    std::vector<Membre> champs = {{"cle", m.cle},
                                  {"calque", m.calque},
                                  {"nature", m.nature},
                                  {"valeur", m.valeur},
                                  {"objets", Valeur::entier(m.objets)},
                                  {"famille", m.famille.empty() ? Valeur() : Valeur(m.famille)},
                                  {"habillage", m.habillage},
                                  {"suggeree", m.suggeree}};
    // Only block measures carry the block's name.
    if (m.nature == "blocs") champs.emplace_back("bloc", m.bloc);
    vm.push_back(Valeur::objet(std::move(champs)));
  }
  return Valeur::objet({{"zone", zone ? boiteEnValeur(*zone) : Valeur()},
                        {"unite", Valeur::entier(unite)},
                        {"calques", Valeur::tableau(std::move(vc))},
                        {"mesures", Valeur::tableau(std::move(vm))}});
}

// Only null or an array of exactly four numbers is accepted; anything else throws, so a returned
// box always holds four finite values.
std::optional<Boite> zoneDepuisValeur(const Valeur& v) {
  if (v.estNull()) return std::nullopt;
  const auto& e = v.elements();
  if (e.size() != 4) throw DonneeInvalide("import.argumentInvalide", {{"nom", "zone"}});
  Boite b{};
  for (std::size_t i = 0; i < 4; ++i) {
    // Each element must be a JSON number and must parse to a finite value; either failure throws
    // the same invalid-argument error naming zone.
    if (!e[i].estNombre()) throw DonneeInvalide("import.argumentInvalide", {{"nom", "zone"}});
    b[i] = nombre(e[i].texte());
    if (!std::isfinite(b[i])) throw DonneeInvalide("import.argumentInvalide", {{"nom", "zone"}});
  }
  return b;
}

}  // namespace ovrelia::dxf

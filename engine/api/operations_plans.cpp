// Operations of the plan screens: the scales of a PDF page, the values of the
// measures pointed on its pages, and the measures merge into the take-off (DXF
// and PDF alike). Reading a DXF file is PlanOuvert's (api/plan_ouvert.hpp).
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "imports/echelles.hpp"
#include "imports/fusion_mesures.hpp"

#include <cmath>
#include <cstdlib>

namespace ovrelia {
namespace {

double reelDe(const Valeur& v) {
  if (!v.estNombre()) return 0;
  const std::string t(v.texte());
  const double d = std::strtod(t.c_str(), nullptr);
  return std::isfinite(d) ? d : 0;
}

Calibration calibrationDepuis(const Valeur& v) {
  Calibration c;
  if (!v.estObjet()) return c;
  c.type = std::string(v["type"].texte());
  c.denominateur = std::string(v["denominateur"].texte());
  c.points = reelDe(v["points"]);
  c.metres = std::string(v["metres"].texte());
  return c;
}

Valeur echellesEnValeur(const std::vector<EchelleLue>& e) {
  std::vector<Valeur> v;
  for (const EchelleLue& x : e)
    v.push_back(
        Valeur::objet({{"denominateur", Valeur::entier(x.denominateur)}, {"nombre", Valeur::entier(x.nombre)}}));
  return Valeur::tableau(std::move(v));
}

}  // namespace

void enregistrerPlans(RegistreOperations& r) {
  // The scales written in a page's text items and the calibration the page gets on first display.
  r.ajouter("plans.echelles", [](const Valeur& a) {
    const std::vector<EchelleLue> e = echellesDansTextes(textes(champ(a, "textes")));
    return Valeur::objet(
        {{"echelles", echellesEnValeur(e)},
         {"calibration",
          e.empty() ? Valeur()
                    : Valeur::objet({{"type", "plan"}, {"denominateur", std::to_string(e.front().denominateur)}})}});
  });
  // {calibrations: {page: calibration}, mesures: [{id, page, type, points: [x, y, ...]}]} ->
  // {facteurs: {page: metres per unit | null}, mesures: [{id, valeur | null, cle, nature, objets}]}.
  r.ajouter("plans.pdf.mesures", [](const Valeur& a) {
    const Valeur& calibrations = a["calibrations"];
    std::vector<Membre> facteurs;
    calibrations.pourChaqueMembre([&](std::string_view page, const Valeur& c) {
      const auto f = metresParUnite(calibrationDepuis(c));
      facteurs.emplace_back(std::string(page), f ? Valeur(f->toString()) : Valeur());
    });
    std::vector<Valeur> sortie;
    long long n = 0;
    for (const Valeur& m : champ(a, "mesures").elements()) {
      const long long page = entier(m, "page");
      const std::string type = texte(m, "type");
      std::vector<PointPage> points;
      const auto& p = m["points"].elements();
      for (std::size_t i = 0; i + 1 < p.size(); i += 2) points.push_back({reelDe(p[i]), reelDe(p[i + 1])});
      const auto facteur = metresParUnite(calibrationDepuis(calibrations[std::to_string(page)]));
      const auto valeur = valeurMesurePage(type, points, facteur);
      std::vector<Membre> champs = {{"id", m["id"]}, {"valeur", valeur ? Valeur(*valeur) : Valeur()}};
      if (valeur) {
        ++n;
        champs.emplace_back("cle", "pdf|p" + std::to_string(page) + "|" + std::string(m["id"].texte()));
        champs.emplace_back("nature", type == "longueur" ? "longueur" : type == "surface" ? "contours" : "blocs");
        champs.emplace_back("objets", Valeur::entier(n));
      }
      sortie.push_back(Valeur::objet(std::move(champs)));
    }
    return Valeur::objet(
        {{"facteurs", Valeur::objet(std::move(facteurs))}, {"mesures", Valeur::tableau(std::move(sortie))}});
  });
  // The chosen measures into the affaire's take-off as one lot, in one undo step.
  r.ajouter("plans.fusionner", [](ContexteEspace& c, const Valeur& a, const CorpsJoint&) {
    std::vector<MesureChoisie> mesures;
    for (const Valeur& m : champ(a, "mesures").elements())
      mesures.push_back({texte(m, "cle"), texte(m, "nature"), texte(m, "valeur"), std::string(m["designation"].texte()),
                         std::string(m["hauteur"].texte()), std::string(m["coefficient"].texte()),
                         std::string(m["reference"].texte())});
    const std::string mode = texte(a, "mode");
    if (mode != "ajouter" && mode != "remplacer") throw ArgumentInvalide("import.argumentInvalide", {{"nom", "mode"}});
    const std::string lot = texte(a, "lot");
    const bool applique = c.espace.appliquer("metre", texte(a, "affaire"), [&](const Valeur& m) {
      return fusionnerMesures(m, mesures, mode == "remplacer" ? ModeImport::Remplacer : ModeImport::Ajouter, lot,
                              c.espace.ports().nouvelId);
    });
    return Valeur::objet({{"applique", applique}});
  });
}

}  // namespace ovrelia

/*
 * Implements the plan commands `dxf` and `echelles`. `dxf` reads a DXF file whole, bounded by
 * dxf::kTailleMaxDxf, parses it and applies dxf::cadrer. It builds the summary, computes measures
 * over the optional `--zone` box in the plan's unit in use, copies the zone, calques and mesures
 * entries onto the summary and prints it as JSON. `echelles` lists the scales found in the given
 * texts and proposes the first one as the calibration. Usage and data errors give exit code 2.
 */
#include "cli/commandes_plans.hpp"

#include "core/messages.hpp"
#include "imports/dxf/decodage.hpp"
#include "imports/dxf/lecture.hpp"
#include "imports/dxf/mesures.hpp"
#include "imports/dxf/paires.hpp"
#include "imports/dxf/vue.hpp"
#include "imports/echelles.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace ovrelia {
namespace {

int refus(const std::string& message) {
  std::cerr << "ovrelia : " << message << "\n";
  return 2;
}

// Accepts exactly four comma-separated finite numbers, each wholly consumed by strtod.
// "0,0,10,5.5" gives a box, while "1,2,3", "1,2,3,4,5", "1,,3,4", "1,2,x,4" and "inf,0,1,1" give
// nothing.
std::optional<dxf::Boite> zoneDepuisTexte(const std::string& t) {
  dxf::Boite b{};
  std::stringstream flux(t);
  std::string morceau;
  std::size_t i = 0;
  while (std::getline(flux, morceau, ',')) {
    if (i >= 4) return std::nullopt;
    char* fin = nullptr;
    b[i] = std::strtod(morceau.c_str(), &fin);
    if (morceau.empty() || *fin != '\0' || !std::isfinite(b[i])) return std::nullopt;
    ++i;
  }
  if (i != 4) return std::nullopt;
  return b;
}

int commandeDxf(const std::vector<std::string>& args) {
  std::optional<std::string> chemin;
  std::optional<dxf::Boite> zone;
  // The first argument that is not an option is the path; a second one is an error. `--zone`
  // consumes the next argument.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--zone") {
      if (i + 1 >= args.size() || !(zone = zoneDepuisTexte(args[i + 1]))) return refus("--zone attend X1,Y1,X2,Y2");
      ++i;
    } else if (!chemin) {
      chemin = args[i];
    } else {
      return refus("dxf attend FICHIER [--zone X1,Y1,X2,Y2]");
    }
  }
  if (!chemin) return refus("dxf attend FICHIER [--zone X1,Y1,X2,Y2]");
  std::ifstream f(*chemin, std::ios::binary | std::ios::ate);
  if (!f) return refus("impossible de lire " + *chemin);
  const auto taille = static_cast<std::size_t>(f.tellg());
  if (taille > dxf::kTailleMaxDxf) return refus(*chemin + " : " + formuler("dxf.tropGrand"));
  std::string octets(taille, '\0');
  f.seekg(0);
  f.read(octets.data(), static_cast<std::streamsize>(taille));
  try {
    dxf::PlanDxf plan = dxf::lirePlan(std::move(octets));
    // The plan is framed by dxf::cadrer before the summary and measures are built from it.
    dxf::cadrer(plan);
    Valeur sortie = dxf::resumeEnValeur(plan);
    const Valeur mesures = dxf::mesuresEnValeur(plan, zone, dxf::uniteEnUsage(plan));
    // Only these three entries are taken from the measures; each avec call returns the updated
    // object, which is reassigned to sortie.
    for (const char* nom : {"zone", "calques", "mesures"}) sortie = sortie.avec(nom, mesures[nom]);
    std::cout << sortie.enJson() << "\n";
    return 0;
  } catch (const DonneeInvalide& e) {
    return refus(*chemin + " : " + e.what());
  }
}

int commandeEchelles(const std::vector<std::string>& args) {
  if (args.empty()) return refus("echelles attend au moins un TEXTE");
  const std::vector<EchelleLue> e = echellesDansTextes(args);
  std::vector<Valeur> liste;
  for (const EchelleLue& x : e)
    liste.push_back(
        Valeur::objet({{"denominateur", Valeur::entier(x.denominateur)}, {"nombre", Valeur::entier(x.nombre)}}));
  // Null when no scale was found. Otherwise the first scale's denominator, as text: a first scale
  // of 1/50 gives {"type": "plan", "denominateur": "50"}.
  const Valeur calibration =
      e.empty() ? Valeur()
                : Valeur::objet({{"type", "plan"}, {"denominateur", std::to_string(e.front().denominateur)}});
  std::cout << Valeur::objet({{"echelles", Valeur::tableau(std::move(liste))}, {"calibration", calibration}}).enJson()
            << "\n";
  return 0;
}

}  // namespace

bool commandePlans(const std::string& commande, const std::vector<std::string>& args, int& code) {
  if (commande == "dxf") {
    code = commandeDxf(args);
    return true;
  }
  if (commande == "echelles") {
    code = commandeEchelles(args);
    return true;
  }
  return false;
}

const char* aidePlans() {
  return R"(  ovrelia dxf FICHIER [--zone X1,Y1,X2,Y2]      un plan DXF : résumé, totaux par calque et mesures (JSON)
  ovrelia echelles TEXTE...                       les échelles écrites dans les textes d'une page et l'étalonnage retenu (JSON)
)";
}

}  // namespace ovrelia

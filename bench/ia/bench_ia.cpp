// A bill of 80 blocks of 250 rows analysed by the Gemini analyser against the
// fake provider in automatic mode, in process over loopback: the whole run
// (81 requests and the assembly), the time spent inside the HTTP calls (the
// provider's), and the rest, the service's own work, per block. The bare
// round trip of the same requests to the fake is the peer.
//
//   build/native/bench/bench_ia [--tours N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "faux_fournisseur.hpp"
#include "ia/analyseurs.hpp"
#include "imports/assemblage.hpp"

using namespace ovrelia;
using Horloge = std::chrono::steady_clock;

namespace {

double ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

DocumentLu bordereau(int lignes) {
  DocumentLu d;
  d.format = FormatFichier::Xlsx;
  FeuilleLue f;
  f.nom = "DQE";
  f.nbColonnes = 6;
  for (int n = 1; n <= lignes; ++n) {
    LigneLue l;
    l.n = n;
    const std::string k = std::to_string(n);
    for (const std::string& v :
         {k, "Béton dosé à 350 kg/m3 pour poteaux, ouvrage " + k, std::string("m3"), std::to_string(n % 37 + 1),
          std::string("85000"), std::to_string((n % 37 + 1) * 85000)})
      l.cellules.push_back(Cellule{v, std::nullopt});
    f.lignes.push_back(std::move(l));
  }
  d.feuilles.push_back(std::move(f));
  return d;
}

double charge() {
  double l[1] = {0};
  return getloadavg(l, 1) == 1 ? l[0] : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int tours = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--tours") tours = std::atoi(argv[i + 1]);
  std::printf("load average %.2f\n", charge());
  essais::FauxFournisseur faux;
  faux.automatique(true);
  const DocumentLu doc = bordereau(80 * 250);

  std::vector<double> totaux, propres, aller, pairs;
  for (int t = 0; t < tours; ++t) {
    // The provider's time: inside each HTTP call, the fake's answer included.
    double dansHttp = 0;
    std::vector<service::RequeteHttp> envoyees;
    const service::Recuperateur http = service::recuperateurHttp();
    service::ParametresIA p{faux.cle(), "modele-banc", [&](const service::RequeteHttp& r) {
                              envoyees.push_back(r);
                              const auto d = Horloge::now();
                              auto rep = http(r);
                              dansHttp += ms(Horloge::now() - d);
                              return rep;
                            }};
    service::AnalyseurGemini analyseur(p, faux.url());
    const auto debut = Horloge::now();
    const Analyse a = analyserGrille(doc, analyseur, {250, nullptr});
    const Proposition prop = assembler(doc, a);
    const double total = ms(Horloge::now() - debut);
    if (a.lignes.size() != 20000 || prop.elements.size() != 20000) {
      std::fprintf(stderr, "bench_ia : %zu lignes classées, %zu éléments (20000 attendus)\n", a.lignes.size(),
                   prop.elements.size());
      return 1;
    }
    // Peer: the very same requests, sent bare, one after the other.
    const auto d = Horloge::now();
    for (const auto& r : envoyees) http(r);
    const double nu = ms(Horloge::now() - d);
    totaux.push_back(total);
    aller.push_back(dansHttp);
    propres.push_back((total - dansHttp) / 80);
    pairs.push_back(nu);
    std::printf(
        "tour %d : %zu requêtes, total %.0f ms, dans HTTP %.0f ms, propre %.2f ms/bloc, aller-retour nu %.0f ms\n",
        t + 1, envoyees.size(), total, dansHttp, (total - dansHttp) / 80, nu);
  }
  auto mediane = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double total = mediane(totaux), propre = mediane(propres), nu = mediane(pairs);
  std::printf(
      "médianes : total %.0f ms (objectif ≤ 3000), propre %.2f ms par bloc de 250 lignes (objectif ≤ 20), "
      "aller-retour nu %.0f ms, rapport %.2f\n",
      total, propre, nu, total / nu);
  std::printf("load average %.2f\n", charge());
  return 0;
}

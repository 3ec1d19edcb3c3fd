// Times the pricing recompute natively on the generated workspace
// (bench/prix/generer.mjs), like the WebAssembly and decimal.js runners:
//   complet       a new computation of every quantity, dry cost, selling price and DQE amount;
//   uneLigne      the same computation kept, after one ligne of the take-off changed;
//   uneLigne+dqe  the same, with the DQE view's JSON text.
//
//   bench_prix [--espace=FICHIER.json] [--resultat=FICHIER] [Google Benchmark options]
#include "core/liberation_differee.hpp"
#include "core/valeur.hpp"
#include "documents/dqe.hpp"
#include "pricing/chiffrage.hpp"
#include "takeoff/metre.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ovrelia;

// The single affaire id under which the generated workspace files the take-off, prices and affaire
// record.
constexpr const char* kAffaire = "aff-bench";

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::string lire(const std::string& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + chemin + " (run bench/prix/generer.mjs first)");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each store entry in the file is itself a JSON text, not an object. It is parsed again and its
// "state" field taken, and the affaire's part is then picked out of the take-off, price and
// affaire stores.
EntreesChiffrage entreesDepuis(const std::string& chemin) {
  Valeur fichier = Valeur::depuisJson(lire(chemin));
  auto etat = [&](const char* cle) { return Valeur::depuisJson(fichier[cle].texte())["state"]; };
  EntreesChiffrage e;
  e.affaire = kAffaire;
  e.metre = etat("ovrelia.metre.prototype")["metres"][kAffaire];
  e.prix = etat("ovrelia.prix.prototype")["projets"][kAffaire];
  e.ressources = etat("ovrelia.ressources.prototype")["etat"];
  e.parametres = etat("ovrelia.parametres.prototype");
  e.fiche = etat("ovrelia.affaires.prototype")["affaires"][kAffaire];
  return e;
}

// The take-off with one ligne's length changed.
Valeur avecUneLigneChangee(const Valeur& metre) {
  std::string id;
  metre["noeuds"].pourChaqueMembre([&](const std::string& nid, const Valeur& n) {
    // Takes the first ligne, in member order, whose length is a plain value rather than a formula,
    // so the edit below changes that ligne's quantity directly.
    if (id.empty() && typeDe(n) == "ligne" && texteDe(n, "formule").empty() && !texteDe(n, "longueur").empty())
      id = nid;
  });
  // A one-edit list setting longueur to 7.25 is applied with modifierChamps, which returns the
  // changed take-off.
  return modifierChamps(metre, Valeur::depuisJson(R"([{"id":")" + id + R"(","champs":{"longueur":"7.25"}}])"));
}

// Only what the runners compare is written: for each poste the triple of quantity, unit price and
// amount; for each subtotal its amount; then the HT, VAT and TTC totals.
void ecrireResultat(const std::string& chemin, Chiffrage& c) {
  Valeur dqe = dqeEnValeur(c);
  std::vector<Membre> postes, sousTotaux;
  for (const Valeur& l : dqe["lignes"].elements()) {
    if (texteDe(l, "type") == "poste")
      postes.emplace_back(l["id"].texte(), Valeur::tableau({l["quantite"], l["prixUnitaire"], l["montant"]}));
    if (texteDe(l, "type") == "sousTotal") sousTotaux.emplace_back(l["id"].texte(), l["montant"]);
  }
  std::ofstream(chemin) << Valeur::objet({{"postes", Valeur::objet(std::move(postes))},
                                          {"sousTotaux", Valeur::objet(std::move(sousTotaux))},
                                          {"totalHt", dqe["totalHt"]},
                                          {"tva", dqe["tva"]},
                                          {"totalTtc", dqe["totalTtc"]}})
                               .enJson();
}

}  // namespace

int main(int argc, char** argv) {
  std::string chemin = OVRELIA_PRIX_BENCH;
  std::string resultat;
  std::vector<char*> autres{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.starts_with("--espace=")) chemin = a.substr(9);
    else if (a.starts_with("--resultat=")) resultat = a.substr(11);
    else autres.push_back(argv[i]);
  }
  // Both are static so the capture-less benchmark lambdas can reach them. Both are built once,
  // before any timing; change is e with one ligne edited.
  static EntreesChiffrage e = entreesDepuis(chemin);
  static EntreesChiffrage change = [] {
    EntreesChiffrage c = e;
    c.metre = avecUneLigneChangee(e.metre);
    return c;
  }();
  // The result file comes from one full computation, made outside all timings.
  if (!resultat.empty()) {
    Chiffrage c;
    c.actualiser(e);
    ecrireResultat(resultat, c);
  }

  // A new Chiffrage each iteration, so nothing is carried over from earlier runs and every
  // quantity and price is computed afresh.
  benchmark::RegisterBenchmark("complet",
                               [](benchmark::State& state) {
                                 for (auto _ : state) {
                                   Chiffrage c;
                                   c.actualiser(e);
                                   benchmark::DoNotOptimize(c.dqe().totalHt);
                                 }
                               })
      ->Repetitions(30)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->ComputeStatistics("min", minimum);
  // As after a sync: the same content read again, so nothing keeps its identity.
  benchmark::RegisterBenchmark("remplace",
                               [&chemin](benchmark::State& state) {
                                 // The pricing is primed once. Each iteration then receives
                                 // freshly parsed inputs with the same content but new values; the
                                 // parsing itself is excluded by pausing the timer.
                                 Chiffrage c;
                                 c.actualiser(e);
                                 for (auto _ : state) {
                                   state.PauseTiming();
                                   EntreesChiffrage neuves = entreesDepuis(chemin);
                                   state.ResumeTiming();
                                   c.actualiser(neuves);
                                   benchmark::DoNotOptimize(c.dqe().totalHt);
                                   // What the page does when idle: release the replaced documents.
                                   state.PauseTiming();
                                   // The replaced documents are released between iterations, with
                                   // the timer paused so this cost is not counted.
                                   liberationDifferee().liberer();
                                   state.ResumeTiming();
                                 }
                               })
      ->Repetitions(10)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->ComputeStatistics("min", minimum);
  // Builds the body for the two one-ligne benchmarks; json also times building the DQE view's JSON
  // text in each iteration.
  auto alterner = [](bool json) {
    return [json](benchmark::State& state) {
      Chiffrage c;
      c.actualiser(e);
      // The pricing is primed with e and the inputs then alternate between change and e (e→change,
      // change→e, and so on). Each iteration therefore sees exactly one ligne differing from the
      // previous inputs.
      bool bascule = false;
      for (auto _ : state) {
        c.actualiser((bascule = !bascule) ? change : e);
        if (json) {
          std::string texte = dqeEnValeur(c).enJson();
          benchmark::DoNotOptimize(texte);
        }
        benchmark::DoNotOptimize(c.dqe().totalHt);
      }
    };
  };
  benchmark::RegisterBenchmark("uneLigne", alterner(false))
      ->Repetitions(30)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->ComputeStatistics("min", minimum);
  benchmark::RegisterBenchmark("uneLigne+dqe", alterner(true))
      ->Repetitions(30)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->ComputeStatistics("min", minimum);

  int n = static_cast<int>(autres.size());
  benchmark::Initialize(&n, autres.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

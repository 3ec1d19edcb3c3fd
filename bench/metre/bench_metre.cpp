// Times calculerMetre natively on the generated take-off (bench/metre/generer.mjs),
// one call per repetition, like the WebAssembly and decimal.js runners.
//
//   bench_metre [--metre=FICHIER.json] [--resultat=FICHIER] [Google Benchmark options]
//
// --resultat writes the JSON result once, so the runners can be checked to agree.
#include "core/valeur.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/quantites.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each benchmark does 30 repetitions of a single iteration, so every sample is exactly one call.
constexpr int kRepetitions = 30;

// Reported as the extra "min" statistic beside Google Benchmark's own: the fastest of the
// repetitions.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Times the computation alone. DoNotOptimize keeps the result from being optimised away as unused.
void calcul(benchmark::State& state, const ovrelia::Valeur& metre) {
  for (auto _ : state) {
    ovrelia::CalculMetre c = ovrelia::calculerMetre(metre);
    benchmark::DoNotOptimize(c);
  }
}

// Times the computation plus its serialisation to JSON text, the form the other runners hand back.
void calculEtJson(benchmark::State& state, const ovrelia::Valeur& metre) {
  for (auto _ : state) {
    std::string texte = ovrelia::calculMetreEnJson(ovrelia::calculerMetre(metre));
    benchmark::DoNotOptimize(texte);
  }
}

std::string lire(const std::string& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + chemin + " (run bench/metre/generer.mjs first)");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  // OVRELIA_METRE_BENCH supplies the default path at build time. Arguments other than our two
  // flags go to Google Benchmark in autres, which keeps argv[0] first as Initialize expects.
  std::string cheminMetre = OVRELIA_METRE_BENCH;
  std::string cheminResultat;
  std::vector<char*> autres{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // substr(8) skips exactly the 8 characters of "--metre=", and substr(11) the 11 of
    // "--resultat=".
    if (a.starts_with("--metre=")) cheminMetre = a.substr(8);
    else if (a.starts_with("--resultat=")) cheminResultat = a.substr(11);
    else autres.push_back(argv[i]);
  }

  ovrelia::Valeur metre;
  try {
    metre = ovrelia::Valeur::depuisJson(lire(cheminMetre));
    // Parsing and validation happen before any benchmark is registered, so a bad file ends the
    // program with code 2 and a message instead of failing mid-run.
    ovrelia::verifierMetre(metre);
  } catch (const std::exception& e) {
    std::cerr << "bench_metre: " << e.what() << "\n";
    return 2;
  }
  // Also serves as the warm-up: the first call pays for page faults.
  std::string resultat = ovrelia::calculMetreEnJson(ovrelia::calculerMetre(metre));
  // The result file is written only when --resultat= was given, from the warm-up call's text.
  if (!cheminResultat.empty()) std::ofstream(cheminResultat, std::ios::binary) << resultat;

  // The take-off is bound by std::cref, so both benchmarks share the one parsed value. It lives in
  // main until RunSpecifiedBenchmarks returns.
  for (auto [nom, fn] : {std::pair{"calculerMetre", &calcul}, std::pair{"calculerMetre+json", &calculEtJson}}) {
    benchmark::RegisterBenchmark(nom, fn, std::cref(metre))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", minimum);
  }
  int n = static_cast<int>(autres.size());
  benchmark::Initialize(&n, autres.data());
  // An argument that neither we nor Google Benchmark recognise ends the run with code 2.
  if (benchmark::ReportUnrecognizedArguments(n, autres.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The client's bill imported natively: reading a 20 000-row x 12-column
// workbook, the rules analysis, the assembly of the proposal and its merge
// into an empty take-off. Medians of several runs, in milliseconds.
#include "imports/assemblage.hpp"
#include "imports/format.hpp"
#include "imports/fusion.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

using namespace ovrelia;

namespace {

double mediane(int fois, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < fois; ++i) {
    const auto debut = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
  }
  std::sort(t.begin(), t.end());
  // With an odd count the middle of the sorted times is the median: for the 7 runs used below it
  // is index 3. With an even count this takes the upper of the two middle values.
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "bench_imports FICHIER.xlsx\n");
    return 2;
  }
  // The workbook is read into memory once, before any timing, so the "lecture" figure measures
  // parsing the bytes and not disk access.
  std::ifstream f(argv[1], std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const std::string octets = s.str();
  DocumentLu document;
  const double lecture = mediane(7, [&] { document = lireDocument(octets); });
  const auto regles = analyseurRegles();
  Analyse analyse;
  const double analyseMs = mediane(7, [&] { analyse = analyserGrille(document, *regles); });
  Proposition proposition;
  const double assemblage = mediane(7, [&] { proposition = assembler(document, analyse); });
  // Every element's id is retained, so the merge imports the whole proposal.
  std::set<std::string> retenus;
  for (const ElementImport& e : proposition.elements) retenus.insert(e.id);
  Valeur metre;
  const double fusion = mediane(7, [&] {
    int n = 0;
    // Each run merges into a fresh empty take-off, and the id counter starts again at n1 inside
    // every run, so the seven runs do identical work.
    metre = fusionnerProposition(metreVide(), proposition.elements, retenus, ModeImport::Remplacer,
                                 [&n] { return "n" + std::to_string(++n); });
  });
  std::size_t lignes = 0;
  for (const FeuilleLue& x : document.feuilles) lignes += x.lignes.size();
  std::printf("lignes lues %zu, lignes classees %zu, elements %zu\n", lignes, analyse.lignes.size(),
              proposition.elements.size());
  std::printf("lecture %.1f ms | regles %.1f ms | assembler %.1f ms | fusion %.1f ms\n", lecture, analyseMs, assemblage,
              fusion);
  return 0;
}

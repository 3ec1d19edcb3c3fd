#!/usr/bin/env bash
# Builds the fuzz targets and runs each for the given number of seconds
# (default 10). The checked-in seeds are read, never written: what a run
# discovers goes to build/fuzz/corpus/<target>, crashes to build/fuzz/artefacts.
# Fails on the first target that crashes.
set -euo pipefail
cd "$(dirname "$0")/../.."
secondes=${1:-10}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
racine=build/fuzz
mkdir -p "$racine/artefacts"
for cible in formule json nombres format xlsx docx ifc dxf; do
  travail="$racine/corpus/$cible"
  mkdir -p "$travail"
  echo "fuzz_$cible: ${secondes} s"
  "$racine/engine/fuzz/fuzz_$cible" -max_total_time="$secondes" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$racine/artefacts/$cible-" "$travail" "engine/fuzz/corpus/$cible" 2>"$racine/$cible.log" ||
    { tail -n 40 "$racine/$cible.log"; exit 1; }
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$racine/$cible.log" | tr '\n' ' '
  echo
done

#!/usr/bin/env bash
# Runs every benchmark of the repository in one go and prints a summary.
# Called by `make bench`, which builds the native and WebAssembly parts first.
# Benchmarks are measurements, not tests: a missed goal is printed, not failed;
# only a benchmark that cannot run or whose runners disagree fails.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=()
section() {
  local name=$1
  shift
  echo
  echo "=== ${name}"
  "$@" || failed+=("${name}")
}

section "Take-off computation (calculerMetre)" node bench/metre/lancer.mjs
section "Workspace store (edit, undo, history)" node --expose-gc bench/espace/bench-espace.mjs
section "Pricing recompute" node bench/prix/lancer.mjs
section "Automatic linking" node bench/liaison/lancer.mjs
section "Price editor (browser)" node bench/prix-editeur/lancer.mjs
section "Take-off editor (browser)" node bench/editeur/lancer.mjs
section "Start-up (browser)" node bench/demarrage/lancer.mjs
section "DQE workbook (WebAssembly vs ExcelJS)" node bench/classeur/lancer.mjs
section "DQE print page (browser)" node bench/classeur/impression.mjs
section "Bid: submission and versions" node bench/offre/lancer.mjs
section "Execution: statements and budget" node bench/execution/lancer.mjs
section "Bill import (WebAssembly, native, SheetJS)" node bench/imports/lancer.mjs
section "Building model (WebAssembly, native, web-ifc)" node bench/ifc/lancer.mjs
section "Plans: DXF reading (WebAssembly, native, dxf-parser)" node bench/plans/lancer.mjs
section "Plans: A1 PDF page first render (browser)" node bench/plans/rendu-pdf.mjs
section "Service (wrk)" bench/service/run.sh
section "AI analysis against an instant fake provider (native)" build/native/bench/bench_ia
section "Price-list matching (WebAssembly)" node bench/tarifs/lancer.mjs

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: failed: ${failed[*]}"
  exit 1
fi
echo "bench: done (figures and method in bench/README.md)"

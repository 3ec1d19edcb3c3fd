#!/usr/bin/env bash
# The same flooded PUT load (bench/service/put.lua) on one service process, then
# spread over two processes on one private PostgreSQL server. Each wrk drives
# its own organisation; the figure is the sum of the requests per second.
# Usage: bench/service/deux_processus.sh   (DUREE=N seconds per run, 10 by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
racine=$PWD
service=${SERVICE:-$racine/build/bin/ovrelia-service}
travail=$racine/build/bench/service
DUREE=${DUREE:-10}
mkdir -p "$travail"

if [ "${1:-}" = "--dans-postgres" ]; then
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done' EXIT
  demarrer() {  # name → sets $port (not in a subshell, so that the trap knows the process)
    "$service" --base "$OVRELIA_TEST_BASE" --ecoute 127.0.0.1:0 --quota-documents 100000000 \
      --comptes-par-client 1000 >"$travail/deux-$1.txt" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do grep -q 'écoute' "$travail/deux-$1.txt" 2>/dev/null && break; sleep 0.1; done
    port=$(grep -o '[0-9]*$' "$travail/deux-$1.txt" | head -1)
  }
  inscrire() {  # port, name → token
    curl -sf -X POST "http://127.0.0.1:$1/auth/inscription" -H 'Content-Type: application/json' \
      -d "{\"nom\":\"Banc\",\"email\":\"$2-$$@banc.test\",\"motDePasse\":\"banc-d-essai-1\",\"organisation\":{\"nom\":\"Banc\",\"pays\":\"CI\",\"devise\":\"XOF\"}}" |
      python3 -c 'import json,sys; print(json.load(sys.stdin)["jeton"])'
  }
  rps() { awk '/Requests\/sec/ {print $2}' "$1"; }
  demarrer un
  p1=$port
  j=$(inscrire "$p1" seul)
  wrk -t2 -c64 -d"${DUREE}s" --latency -s bench/service/put.lua "http://127.0.0.1:$p1" -- "$j" >"$travail/wrk-deux-seul.txt"
  seul=$(rps "$travail/wrk-deux-seul.txt")
  demarrer deux
  p2=$port
  ja=$(inscrire "$p1" a) jb=$(inscrire "$p2" b)
  wrk -t1 -c32 -d"${DUREE}s" --latency -s bench/service/put.lua "http://127.0.0.1:$p1" -- "$ja" >"$travail/wrk-deux-a.txt" &
  wa=$!
  wrk -t1 -c32 -d"${DUREE}s" --latency -s bench/service/put.lua "http://127.0.0.1:$p2" -- "$jb" >"$travail/wrk-deux-b.txt"
  wait $wa
  a=$(rps "$travail/wrk-deux-a.txt") b=$(rps "$travail/wrk-deux-b.txt")
  python3 -c "s=$seul; d=$a+$b; print(f'| PostgreSQL, PUT 10 Ko | {s:.0f} | {d:.0f} ({$a:.0f} + {$b:.0f}) | {d/s:.2f} |')"
  exit 0
fi

echo "Deux processus, $(date -u +%Y-%m-%d), $(nproc) cœurs, charge $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Charge | Un processus (req/s) | Deux processus (req/s) | Rapport |"
echo "|---|---|---|---|"
service/tests/avec_postgres.sh "$travail/postgresql-deux" bash -c '"$0" --dans-postgres' "$0"

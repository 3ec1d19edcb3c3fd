#!/usr/bin/env bash
# wrk against ovrelia-service on loopback, with SQLite and then PostgreSQL:
#   PUT /documents/metre/{cle} with 10 KB bodies, and GET /documents?depuis=
# (nothing new, and 5 documents of 10 KB new). 64 connections, 2 wrk threads,
# DUREE seconds per run (10 by default). PUTs are measured twice: as fast as
# answers come back, and paced at RYTHME requests/s (2000 by default).
# The machine is shared: each row gives the 1-minute load average at its start.
# Results: build/bench/service/resultats.md
set -euo pipefail
cd "$(dirname "$0")/../.."
racine=$PWD
service=${SERVICE:-$racine/build/bin/ovrelia-service}  # SERVICE=…: another build, for a side-by-side run
travail=$racine/build/bench/service
DUREE=${DUREE:-10}
RYTHME=${RYTHME:-2000}
mkdir -p "$travail"

if [ "${1:-}" = "--une-base" ]; then
  base=$2 nom=$3
  sortie=$travail/service-$nom.txt
  # OPTIONS_SERVICE: e.g. a document quota past what a flooded run writes into one organisation.
  "$service" --base "$base" --ecoute 127.0.0.1:0 ${OPTIONS_SERVICE:-} >"$sortie" 2>"$travail/service-$nom.err" &
  pid=$!
  trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null || true' EXIT
  for _ in $(seq 100); do grep -q 'écoute' "$sortie" 2>/dev/null && break; sleep 0.1; done
  port=$(grep -o '[0-9]*$' "$sortie")
  url=http://127.0.0.1:$port

  inscrire() {
    curl -sf -X POST "$url/auth/inscription" -H 'Content-Type: application/json' \
      -d "{\"nom\":\"Banc\",\"email\":\"$1@banc.test\",\"motDePasse\":\"banc-d-essai-1\",\"organisation\":{\"nom\":\"Banc\",\"pays\":\"CI\",\"devise\":\"XOF\"}}" |
      python3 -c 'import json,sys; print(json.load(sys.stdin)["jeton"])'
  }
  fils_wrk=2
  mesurer() {  # label, wrk args…
    local label=$1
    shift
    local rps p50 p99 erreurs charge
    charge=$(cut -d' ' -f1 /proc/loadavg)
    wrk -t"$fils_wrk" -c64 -d"${DUREE}s" --timeout 10s --latency "$@" >"$travail/wrk-$nom-$label.txt"
    rps=$(awk '/Requests\/sec/ {print $2}' "$travail/wrk-$nom-$label.txt")
    p50=$(awk '$1 == "50%" {print $2}' "$travail/wrk-$nom-$label.txt")
    p99=$(awk '$1 == "99%" {print $2}' "$travail/wrk-$nom-$label.txt")
    erreurs=$(awk '/Non-2xx/ {print $5}' "$travail/wrk-$nom-$label.txt")
    echo "| $nom | $label | $rps | $p50 | $p99 | ${erreurs:-0} | $charge |"
  }

  # SQLite: the largest size its write-ahead log file reaches during the PUTs.
  journal=${base#sqlite:}-wal
  if [ "$journal" != "$base-wal" ]; then
    (while sleep 0.2; do stat -c %s "$journal" 2>/dev/null || true; done) >"$travail/journal-$nom.txt" &
    echantillons=$!
    trap 'kill $pid $echantillons 2>/dev/null; wait $pid 2>/dev/null || true' EXIT
  fi

  jeton=$(inscrire "ecrit-$nom-$$")
  mesurer "PUT 10 Ko" -s bench/service/put.lua "$url" -- "$jeton"
  jeton=$(inscrire "rythme-$nom-$$")  # fresh keys: the first run's would answer 409
  mesurer "PUT 10 Ko ($RYTHME par seconde)" -s bench/service/put.lua "$url" -- "$jeton" "$RYTHME" "$fils_wrk"
  if [ -n "${echantillons:-}" ]; then
    kill "$echantillons"
    sort -n "$travail/journal-$nom.txt" | tail -1 >"$travail/journal-max-$nom.txt"
  fi

  # Pulls in a second organisation holding 50 documents of 10 KB.
  jeton=$(inscrire "lit-$nom-$$")
  contenu=$(python3 -c 'print("{\"lignes\":\"" + "y" * 10200 + "\"}")')
  for i in $(seq 50); do
    curl -sf -o /dev/null -X PUT "$url/documents/metre/d$i" -H "Authorization: Bearer $jeton" \
      -H 'Content-Type: application/json' -d "{\"version\":0,\"contenu\":$contenu}"
  done
  curseur=$(curl -sf "$url/documents?depuis=45" -H "Authorization: Bearer $jeton" |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["horodatage"])')
  mesurer "GET depuis (rien de neuf)" -s bench/service/get.lua "$url" -- "$jeton" "$curseur"
  mesurer "GET depuis (5 documents)" -s bench/service/get.lua "$url" -- "$jeton" "$((curseur - 5))"
  exit 0
fi

[ -x "$service" ] || { echo "construisez d'abord : cmake --build --preset native" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk manque (tools/paquets/service.txt)" >&2; exit 1; }
rm -f "$travail"/banc-*.db* "$travail"/journal-*.txt
{
  echo "Service, $(date -u +%Y-%m-%d), $(nproc) cœurs, wrk -t2 -c64 -d${DUREE}s sur 127.0.0.1"
  echo
  echo "| Base | Requête | Requêtes/s | p50 | p99 | Réponses non 2xx | Charge |"
  echo "|---|---|---|---|---|---|---|"
  "$0" --une-base "sqlite:$travail/banc-$$.db" SQLite
  service/tests/avec_postgres.sh "$travail/postgresql" bash -c '"$0" --une-base "$OVRELIA_TEST_BASE" PostgreSQL' "$0"
  echo
  journal_max=$(cat "$travail/journal-max-SQLite.txt" 2>/dev/null || echo 0)
  echo "Charge en fin de mesure : $(cut -d' ' -f1-3 /proc/loadavg)." \
    "Journal SQLite (WAL) pendant les PUT : au plus $((${journal_max:-0} / 1048576)) Mio."
} | tee "$travail/resultats.md"
rm -f "$travail"/banc-*.db*

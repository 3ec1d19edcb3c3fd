#!/usr/bin/env bash
# Runs make targets one after the other as named phases, stops at the first
# that fails, and prints how long each took, also when one fails or the run
# is interrupted.
#   tools/phases.sh NOM:CIBLE ...     (MAKE names the make to call)
set -uo pipefail
make_=${MAKE:-make}
noms=() durees=() etats=()

duree() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
tableau() {
  local total=0 i
  # A phase cut short by an interruption still shows how long it ran.
  [ ${#noms[@]} -gt 0 ] && [ "${etats[-1]}" = "en cours" ] && durees[-1]=$(($(date +%s) - debut)) && etats[-1]=interrompue
  echo
  printf '%-8s %8s  %s\n' phase 'min:s' état
  for i in "${!noms[@]}"; do
    printf '%-8s %8s  %s\n' "${noms[$i]}" "$(duree "${durees[$i]}")" "${etats[$i]}"
    total=$((total + durees[i]))
  done
  printf '%-8s %8s\n' total "$(duree $total)"
}
trap tableau EXIT
trap 'exit 130' INT TERM

for phase in "$@"; do
  nom=${phase%%:*} cible=${phase#*:}
  noms+=("$nom") durees+=(0) etats+=("en cours")
  i=$((${#noms[@]} - 1))
  debut=$(date +%s)
  $make_ --no-print-directory "$cible"
  code=$?
  durees[i]=$(($(date +%s) - debut))
  if [ $code -ne 0 ]; then
    etats[i]="ÉCHEC (code $code)"
    exit $code
  fi
  etats[i]="réussie"
done

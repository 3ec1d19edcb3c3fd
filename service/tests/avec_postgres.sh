#!/usr/bin/env bash
# Runs a command against a private PostgreSQL server (Debian's postgresql) that
# this script creates in a fresh folder, and always stops and removes afterwards.
# The command finds the server's address in OVRELIA_TEST_BASE.
#   avec_postgres.sh FOLDER COMMAND [ARGS…]
set -euo pipefail
racine=$1
shift
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ]; then
  echo "avec_postgres: PostgreSQL introuvable (paquet postgresql)" >&2
  exit 1
fi

# initdb refuses to run as root: the server then runs as the postgres user.
comme_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

mkdir -p "$racine"
# A run killed before its cleanup may have left a server behind.
for ancien in "$racine"/pg-*; do
  [ -d "$ancien" ] || continue
  [ -f "$ancien/donnees/postmaster.pid" ] && comme_pg "$pgbin/pg_ctl" -D "$ancien/donnees" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$ancien"
done

dossier=$(mktemp -d "$racine/pg-XXXXXX")
# Unix socket paths are limited to about 100 bytes.
if [ ${#dossier} -lt 80 ]; then prise="$dossier"; else prise=$(mktemp -d /tmp/ovrelia-pg-XXXXXX); fi
[ "$(id -u)" -eq 0 ] && chown postgres "$dossier" "$prise"

arreter() {
  comme_pg "$pgbin/pg_ctl" -D "$dossier/donnees" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$dossier"
  [ "$prise" = "$dossier" ] || rm -rf "$prise"
}
trap arreter EXIT
trap 'exit 130' INT TERM

comme_pg "$pgbin/initdb" -D "$dossier/donnees" -U ovrelia --auth=trust -E UTF8 --no-locale >"$dossier/initdb.log" 2>&1 ||
  { cat "$dossier/initdb.log" >&2; exit 1; }
comme_pg "$pgbin/pg_ctl" -D "$dossier/donnees" -l "$dossier/serveur.log" -w \
  -o "-c listen_addresses='' -c unix_socket_directories='$prise' -c max_connections=200" start >/dev/null ||
  { cat "$dossier/serveur.log" >&2; exit 1; }

export OVRELIA_TEST_BASE="postgresql:///postgres?host=$prise&user=ovrelia"
"$@"

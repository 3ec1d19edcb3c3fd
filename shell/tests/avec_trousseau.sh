#!/usr/bin/env bash
# Runs a command inside a private D-Bus session holding its own GNOME Keyring,
# unlocked with a test password, in a throw-away home: the user's keyrings and
# settings are never touched. Usage: avec_trousseau.sh command [args...]
set -euo pipefail
racine=$(mktemp -d "${TMPDIR:-/tmp}/ovrelia-trousseau.XXXXXX")
# The window's web process may still be writing its shader cache for a moment
# after the command ends: retry the removal, and never let it decide the result.
trap 'for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$racine" 2>/dev/null && break; sleep 0.2; done; true' EXIT
export HOME=$racine/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache XDG_CONFIG_HOME=$HOME/.config
export XDG_RUNTIME_DIR=$racine/run
export TMPDIR=$racine/tmp
export NO_AT_BRIDGE=1 OVRELIA_ESSAI_TROUSSEAU=present
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
# --unlock creates the login keyring with this password. The daemon runs in
# the foreground under this shell and is stopped after the command: left to
# itself it may outlive the bus when the command ends very early.
dbus-run-session -- bash -c '
  printf %s "motdepasse-essai" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  trousseau=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
    sleep 0.05
  done
  statut=0
  "$@" || statut=$?
  kill "$trousseau" 2>/dev/null
  wait "$trousseau" 2>/dev/null || true
  exit "$statut"' trousseau "$@"

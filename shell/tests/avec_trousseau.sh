#!/usr/bin/env bash
# Runs a command inside a private D-Bus session holding its own GNOME Keyring,
# unlocked with a test password, in a throw-away home: the user's keyrings and
# settings are never touched. Usage: avec_trousseau.sh command [args...]
set -euo pipefail
racine=$(mktemp -d "${TMPDIR:-/tmp}/ovrelia-trousseau.XXXXXX")
trap 'rm -rf "$racine"' EXIT
export HOME=$racine/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache XDG_CONFIG_HOME=$HOME/.config
export XDG_RUNTIME_DIR=$racine/run
export TMPDIR=$racine/tmp
export NO_AT_BRIDGE=1 OVRELIA_ESSAI_TROUSSEAU=present
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
# --unlock creates the login keyring with this password and starts the
# daemon on the private bus; the daemon ends with the bus.
dbus-run-session -- bash -c '
  printf %s "motdepasse-essai" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' trousseau "$@"

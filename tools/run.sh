#!/usr/bin/env bash
# Starts the application: the service on its SQLite file, then the desktop
# window when a display is available, otherwise the page on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT_PAGE=${PORT_PAGE:-8080}
SERVICE=${SERVICE:-127.0.0.1:8787}
mkdir -p data

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/ovrelia-bureau ]; then
  ORIGINE="ovrelia://app"
else
  ORIGINE="http://127.0.0.1:${PORT_PAGE}"
fi

build/bin/ovrelia-service --ecoute "${SERVICE}" --base sqlite:data/ovrelia.db --origine "${ORIGINE}" &
SERVICE_PID=$!
trap 'kill ${SERVICE_PID} 2>/dev/null || true' EXIT
echo "OVRELIA : service sur http://${SERVICE}/ (base data/ovrelia.db)"

if [ "${ORIGINE}" = "ovrelia://app" ]; then
  echo "OVRELIA : fenêtre de bureau (build/bin/ovrelia-bureau)"
  build/bin/ovrelia-bureau
else
  echo "OVRELIA : page sur http://127.0.0.1:${PORT_PAGE}/ (Ctrl+C pour arrêter)"
  (cd app && npx vite preview --host 127.0.0.1 --port "${PORT_PAGE}" --strictPort)
fi

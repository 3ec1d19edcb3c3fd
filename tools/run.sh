#!/usr/bin/env bash
# Starts what the application has so far: the desktop window when a display
# is available, otherwise the page on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT_PAGE=${PORT_PAGE:-8080}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/ovrelia-bureau ]; then
  echo "OVRELIA : fenêtre de bureau (build/bin/ovrelia-bureau)"
  exec build/bin/ovrelia-bureau
fi
echo "OVRELIA : page sur http://127.0.0.1:${PORT_PAGE}/ (Ctrl+C pour arrêter)"
cd app && exec npx vite preview --host 127.0.0.1 --port "${PORT_PAGE}" --strictPort

#!/usr/bin/env bash
# Starts what the application has so far: the page on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT_PAGE=${PORT_PAGE:-8080}
echo "OVRELIA : page sur http://127.0.0.1:${PORT_PAGE}/ (Ctrl+C pour arrêter)"
cd app && exec npx vite preview --host 127.0.0.1 --port "${PORT_PAGE}" --strictPort

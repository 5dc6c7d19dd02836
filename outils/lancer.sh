#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application (in a browser tab of this
# computer when no display is available).
set -euo pipefail
cd "$(dirname "$0")/.."
bash outils/installer.sh
bash outils/construire.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/korvel
fi
exec build/korvel --navigateur

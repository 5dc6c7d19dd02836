#!/usr/bin/env bash
# Builds the web application, then the host with the web build packed into it:
# build/korvel and build/korvel-commandes, and the Debian package build/korvel_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

# KORVEL_BUILD names another build folder (default: build), so several builds can live side by side.
SORTIE=${KORVEL_BUILD:-build}
npx vite build --logLevel warn
cmake -S . -B "$SORTIE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_WEB_DIST="$PWD/$SORTIE/web" > /dev/null
cmake --build "$SORTIE"
# The package holds only what `cmake --install` puts in place (see paquet/CMakeLists.txt).
if [ -f "$SORTIE/CPackConfig.cmake" ]; then
  (cd "$SORTIE" && cpack -G DEB > /dev/null)
fi

#!/usr/bin/env bash
# Builds the web application, then the host with the web build packed into it:
# build/korvel and build/korvel-commandes.
set -euo pipefail
cd "$(dirname "$0")/.."

npx vite build --logLevel warn
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build

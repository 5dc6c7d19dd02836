#!/usr/bin/env bash
# Layout and static checks of the code: clang-format and clang-tidy over the C++ host, ESLint over
# the web application, its tools, tests and benchmarks. clang-tidy reads the compile database of a
# configured build (bash outils/construire.sh first).
# Every check runs even when an earlier one failed; the script fails when any of them did.
set -uo pipefail
cd "$(dirname "$0")/.."

# KORVEL_BUILD names the build folder whose compile database is read (default: build).
SORTIE=${KORVEL_BUILD:-build}
RACINE=$PWD
echecs=()

# Runs one check under its name and notes it when it fails.
verifier() {
  local nom=$1
  shift
  echo "-- $nom"
  local debut=$SECONDS
  if "$@"; then
    echo "$nom : conforme ($((SECONDS - debut)) s)"
  else
    echo "$nom : en échec ($((SECONDS - debut)) s)"
    echecs+=("$nom")
  fi
}

# Our own C++ sources and headers, NUL-separated.
sources_hote() {
  find host -type f \( -name '*.cpp' -o -name '*.hpp' \) -print0 | sort -z
}

format_hote() {
  sources_hote | xargs -0 clang-format --dry-run -Werror
}

# Only the host's own translation units of the compile database: the generated asset table lives
# in the build folder and third-party headers are outside HeaderFilterRegex (.clang-tidy).
tidy_hote() {
  local base="$SORTIE/compile_commands.json"
  if [ ! -f "$base" ]; then
    echo "Base de compilation absente : $base (lancer d'abord bash outils/construire.sh)"
    return 1
  fi
  # GCC-only warning flags of the build mean nothing to clang; they are not our findings.
  local extra=(-extra-arg=-Wno-unknown-warning-option)
  if command -v run-clang-tidy > /dev/null; then
    run-clang-tidy -quiet -j 2 -p "$SORTIE" "${extra[@]}" "^$RACINE/host/.*\\.cpp\$"
  else
    python3 -c 'import json, sys; print("\0".join(e["file"] for e in json.load(open(sys.argv[1]))), end="")' "$base" |
      grep -z "^$RACINE/host/.*\\.cpp\$" | xargs -0 -P 2 -n 1 clang-tidy -quiet -p "$SORTIE" "${extra[@]}"
  fi
}

verifier "clang-format (hôte C++)" format_hote
verifier "clang-tidy (hôte C++)" tidy_hote
verifier "eslint (web, outils, tests, bancs)" npx eslint --max-warnings 0 .

if ((${#echecs[@]})); then
  echo "Vérifications en échec : ${echecs[*]}"
  exit 1
fi
echo "Style et analyse statique : tout est conforme"

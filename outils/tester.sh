#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: layout and static checks (after the build,
# whose compile database clang-tidy reads), TypeScript checks, web unit tests, C++ tests (plain,
# then under AddressSanitizer + UndefinedBehaviorSanitizer), browser tests in Chromium and desktop
# tests of the real window under Xvfb. Ends with one summary line.
set -uo pipefail
cd "$(dirname "$0")/.."
debut=$(date +%s)
# KORVEL_BUILD names the build folder (default: build), as for outils/construire.sh; the sanitiser
# and fuzz builds, the logs and the browser and desktop tests all use it.
SORTIE=${KORVEL_BUILD:-build}
export KORVEL_BUILD=$SORTIE SORTIE
JOURNAUX=$SORTIE/journaux
mkdir -p "$JOURNAUX"

reussis=0
echoues=0
etapes_echouees=()

# Runs one stage, keeps its output in $SORTIE/journaux/<name>.log and adds up its test counts.
etape() {
  local nom=$1
  shift
  echo "== $nom"
  local journal="$JOURNAUX/$nom.log"
  "$@" 2>&1 | tee "$journal"
  local code=${PIPESTATUS[0]}
  local p f
  read -r p f < <(compter "$journal")
  reussis=$((reussis + p))
  echoues=$((echoues + f))
  if [ "$code" -ne 0 ]; then
    etapes_echouees+=("$nom")
    [ "$f" -gt 0 ] || echoues=$((echoues + 1))
  fi
}

# Test counts from the closing lines of ctest, vitest and node's test runner.
compter() {
  local journal p=0 f=0 ligne
  journal=$(mktemp)
  sed -E 's/\x1b\[[0-9;]*m//g' "$1" > "$journal"
  if ligne=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$journal" | tail -n1); then
    local total echec
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$ligne")
    echec=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$ligne")
    p=$((p + total - echec)); f=$((f + echec))
  fi
  if ligne=$(grep -E '^ +Tests +[0-9]' "$journal" | tail -n1); then
    p=$((p + $(grep -oE '[0-9]+ passed' <<<"$ligne" | grep -oE '[0-9]+' || echo 0)))
    f=$((f + $(grep -oE '[0-9]+ failed' <<<"$ligne" | grep -oE '[0-9]+' || echo 0)))
  fi
  if grep -qE '^(ℹ|#) pass [0-9]+' "$journal"; then
    p=$((p + $(grep -E '^(ℹ|#) pass [0-9]+' "$journal" | tail -n1 | grep -oE '[0-9]+')))
    f=$((f + $(grep -E '^(ℹ|#) fail [0-9]+' "$journal" | tail -n1 | grep -oE '[0-9]+')))
  fi
  rm -f "$journal"
  echo "$p $f"
}

bash outils/installer.sh || { echo "Installation impossible"; exit 1; }
etape construction bash outils/construire.sh
if [[ " ${etapes_echouees[*]} " == *" construction "* ]]; then
  echo "0 passed, 1 failed"
  exit 1
fi

etape style bash outils/verifier-style.sh
etape typescript npx tsc --noEmit -p tsconfig.json
etape web npx vitest run
etape web-chromium npx vitest run --config web/core/vitest.chromium.config.ts
etape cpp ctest --test-dir "$SORTIE" --output-on-failure
etape cpp-asan-ubsan bash -c '
  cmake -S . -B "$SORTIE/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_FENETRE=OFF -DKORVEL_SANITISEURS=ON \
    -DKORVEL_WEB_DIST="$PWD/$SORTIE/web" > /dev/null &&
  cmake --build "$SORTIE/asan" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$SORTIE/asan" --output-on-failure'
etape cpp-tsan bash -c '
  cmake -S . -B "$SORTIE/tsan" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O1 -DKORVEL_FENETRE=OFF -DKORVEL_TSAN=ON \
    -DKORVEL_WEB_DIST="$PWD/$SORTIE/web" > /dev/null &&
  cmake --build "$SORTIE/tsan" --target korvel_tests_lan_concurrence &&
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir "$SORTIE/tsan" -L concurrence --output-on-failure'
# Each fuzz target for a few seconds from its kept corpus; the long campaigns are outils/fuzz.sh,
# whose build this shares (same flags). As there, only kept inputs of at most -max_len bytes seed
# the run: the big ones would take most of the few seconds; ctest replays them all anyway.
etape cpp-fuzz bash -c '
  CC=clang CXX=clang++ cmake -S . -B "$SORTIE/fuzz" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="-O2 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DKORVEL_FENETRE=OFF -DKORVEL_FUZZ=ON -DKORVEL_WEB_DIST="$PWD/$SORTIE/web" > /dev/null &&
  cmake --build "$SORTIE/fuzz" --target korvel_fuzz_requete korvel_fuzz_modifications korvel_fuzz_fichier_etat &&
  for cible in requete modifications fichier_etat; do
    graines="$SORTIE/fuzz/graines-court/$cible"
    rm -rf "$graines" && mkdir -p "$graines" "$SORTIE/fuzz/corpus-court/$cible" &&
    find "host/lan/tests/corpus/$cible" -maxdepth 1 -type f -size -65537c -exec cp {} "$graines/" \; &&
    "$SORTIE/fuzz/host/lan/tests/korvel_fuzz_$cible" -max_total_time=7 -timeout=60 -max_len=65536 \
      -rss_limit_mb=1024 -print_final_stats=1 -dict="host/lan/tests/fuzz/$cible.dict" \
      -artifact_prefix="$SORTIE/fuzz/" "$SORTIE/fuzz/corpus-court/$cible" "$graines" || exit 1
  done'
etape navigateur node --test --test-concurrency=1 tests/navigateur/
etape bureau xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 tests/bureau/

duree=$(( $(date +%s) - debut ))
echo
echo "Durée totale : ${duree} s"
((${#etapes_echouees[@]})) && echo "Étapes en échec : ${etapes_echouees[*]}"
echo "${reussis} passed, ${echoues} failed"
[ "$echoues" -eq 0 ] && [ ${#etapes_echouees[@]} -eq 0 ]

#!/usr/bin/env bash
# Long fuzzing campaigns of the LAN server: builds the libFuzzer targets (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for the given time, then prints one line per
# target: executions, executions per second, coverage (edges and features), corpus size, peak
# memory and findings. Findings (crash-*, timeout-*, oom-*, leak-* files) are kept under
# $KORVEL_BUILD/fuzz/trouvailles/<target>/ and make the script fail; inputs slower than 10 s
# (slow-unit-*) are only counted.
#
#   bash outils/fuzz.sh [seconds per target, default 60] [target...]
#
# Targets: requete (the request reader and router), modifications (the change intake),
# fichier_etat (the state file's loader); all of them by default.
# KORVEL_FUZZ_DELAI: seconds an input may take before it counts as a hang (default 120).
# KORVEL_FUZZ_TAILLE_MAX: largest input libFuzzer builds, in bytes (-max_len, default 65536). Kept
# inputs larger than that are left out of the seeds (the ordinary tests still replay them): one
# big input read again at every corpus pass slowed the whole run.
# KORVEL_FUZZ_GRAINE: libFuzzer's random seed (-seed), to run a campaign again the same way.
# KORVEL_FUZZ_PARALLELE=1 runs the targets side by side instead of one after another.
# KORVEL_FUZZ_RESUME_SEUL=1 only prints the figures of the last run again.
# KORVEL_FUZZ_FUSIONNER=1 adds to the repository's corpora (host/lan/tests/corpus/<target>) the
# inputs of the run of at most 4 KiB that reach new edges (libFuzzer's -merge=1 -use_counters=0),
# so the ordinary tests replay them.
# Run it under nice on a shared machine: nice -n 19 bash outils/fuzz.sh 1800
set -uo pipefail
cd "$(dirname "$0")/.."

SORTIE=${KORVEL_BUILD:-build}
DUREE=${1:-60}
shift || true
CIBLES=("$@")
((${#CIBLES[@]})) || CIBLES=(requete modifications fichier_etat)
# The same build as the test command's short fuzz stage, so neither rebuilds the other's.
BUILD="$SORTIE/fuzz"
SOURCES=host/lan/tests
# Seconds one input may take before it counts as a hang. The clock is the wall's: on a machine
# shared with builds a niced fuzzer may wait for the processor far longer than it works.
DELAI=${KORVEL_FUZZ_DELAI:-120}
TAILLE_MAX=${KORVEL_FUZZ_TAILLE_MAX:-65536}
GRAINE=()
[ -n "${KORVEL_FUZZ_GRAINE:-}" ] && GRAINE=(-seed="$KORVEL_FUZZ_GRAINE")
[ -d "$SORTIE/web" ] || mkdir -p "$SORTIE/web"

[ "${KORVEL_FUZZ_RESUME_SEUL:-0}" = 1 ] ||
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="-O2 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DKORVEL_FENETRE=OFF -DKORVEL_FUZZ=ON -DKORVEL_WEB_DIST="$PWD/$SORTIE/web" > /dev/null || exit 1
[ "${KORVEL_FUZZ_RESUME_SEUL:-0}" = 1 ] || cmake --build "$BUILD" --target "${CIBLES[@]/#/korvel_fuzz_}" || exit 1

# One run: a working corpus seeded from the repository's inputs of at most -max_len bytes, the
# findings in a folder of their own.
lancer() {
  local cible=$1
  local travail="$BUILD/corpus/$cible" trouvailles="$BUILD/trouvailles/$cible" graines="$BUILD/graines/$cible"
  mkdir -p "$travail" "$trouvailles"
  rm -rf "$graines" && mkdir -p "$graines"
  find "$SOURCES/corpus/$cible" -maxdepth 1 -type f -size -$((TAILLE_MAX + 1))c -exec cp {} "$graines/" \;
  local dictionnaire=()
  [ -f "$SOURCES/fuzz/$cible.dict" ] && dictionnaire=(-dict="$SOURCES/fuzz/$cible.dict")
  UBSAN_OPTIONS=print_stacktrace=1 "$BUILD/host/lan/tests/korvel_fuzz_$cible" "${dictionnaire[@]}" \
    "${GRAINE[@]}" -max_total_time="$DUREE" -timeout="$DELAI" -max_len="$TAILLE_MAX" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$trouvailles/" "$travail" "$graines" > "$BUILD/$cible.log" 2>&1
}

# The figures of one run, read from libFuzzer's closing lines.
resumer() {
  local cible=$1 journal="$BUILD/$cible.log"
  local execs vitesse rss cov ft corpus trouvees lents
  execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$journal" | grep -oE '[0-9]+$' || echo 0)
  vitesse=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$journal" | grep -oE '[0-9]+$' || echo 0)
  rss=$(grep -oE 'stat::peak_rss_mb: *[0-9]+' "$journal" | grep -oE '[0-9]+$' || echo 0)
  # The last status line carries the coverage: "cov: <edges> ft: <features> corp: <inputs>/<size>".
  local ligne
  ligne=$(grep -E 'cov: [0-9]+ ft: [0-9]+' "$journal" | tail -n1)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$ligne" | grep -oE '[0-9]+' || echo 0)
  ft=$(grep -oE 'ft: [0-9]+' <<<"$ligne" | grep -oE '[0-9]+' || echo 0)
  corpus=$(grep -oE 'corp: [0-9]+' <<<"$ligne" | grep -oE '[0-9]+' || echo 0)
  trouvees=$(find "$BUILD/trouvailles/$cible" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
    -o -name 'leak-*' \) | wc -l)
  # Inputs that took over 10 s: worth a look, but on a loaded machine mostly time spent waiting.
  lents=$(find "$BUILD/trouvailles/$cible" -type f -name 'slow-unit-*' | wc -l)
  printf '%-14s %12s exécutions %8s exéc/s  arêtes %5s  traits %6s  corpus %5s  mémoire %5s Mo  trouvailles %s  lentes %s\n' \
    "$cible" "$execs" "$vitesse" "$cov" "$ft" "$corpus" "$rss" "$trouvees" "$lents"
  [ "$trouvees" -eq 0 ]
}

if [ "${KORVEL_FUZZ_RESUME_SEUL:-0}" = 1 ]; then
  :
elif [ "${KORVEL_FUZZ_PARALLELE:-0}" = 1 ]; then
  for cible in "${CIBLES[@]}"; do lancer "$cible" & done
  wait
else
  for cible in "${CIBLES[@]}"; do lancer "$cible"; done
fi

echo "Fuzzing : ${DUREE} s par cible (journaux dans $BUILD/<cible>.log)"
echec=0
for cible in "${CIBLES[@]}"; do
  resumer "$cible" || echec=1
  if [ "${KORVEL_FUZZ_FUSIONNER:-0}" = 1 ]; then
    # Kept small: inputs of at most 4 KiB, and only those reaching new edges (not merely new hit
    # counts of known ones).
    petits="$BUILD/fusion/$cible"
    rm -rf "$petits" && mkdir -p "$petits"
    find "$BUILD/corpus/$cible" -type f -size -4097c -exec cp {} "$petits/" \;
    "$BUILD/host/lan/tests/korvel_fuzz_$cible" -merge=1 -use_counters=0 -timeout="$DELAI" "$SOURCES/corpus/$cible" \
      "$petits" > "$BUILD/$cible-fusion.log" 2>&1 || echec=1
  fi
done
((echec)) && echo "Trouvailles : voir $BUILD/trouvailles/"
exit "$echec"

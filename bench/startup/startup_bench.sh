#!/usr/bin/env bash
# Start-up benchmark: time from process start to the login window shown, against a Qt
# Widgets program that shows one window, alternating runs on one virtual display.
#   bench_startup.sh [RUNS]    (from the build's bin folder; needs Xvfb)
set -euo pipefail
bin=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$bin/../.." && pwd)
runs=${1:-7}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$work/config"

# A program folder of the demo installation without the updater, so no version check runs.
home="$work/home"
mkdir -p "$home"
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$bin/../CMakeCache.txt")
cp "$src/demo/InfoLog.ini" "$src/demo/setup.ini" "$src/demo/deploy.ini" "$home/"
export TOVAN_HOME="$home"

# Each program gives two figures: its window mapped, and its window's first picture drawn.
tovan=() minimal=() labelled=() tovanDrawn=() minimalDrawn=() labelledDrawn=()
# Each run starts as after a clean end: a fresh runtime folder, no lock of the run before.
for run in $(seq "$runs"); do
  export XDG_RUNTIME_DIR="$work/run$run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  read -r a b < <("$bin/bench_window_mapped" "支付软件" "$bin/Tovan"); tovan+=("$a") tovanDrawn+=("$b")
  read -r a b < <("$bin/bench_window_mapped" "minimal" "$bin/bench_minimal_window"); minimal+=("$a") minimalDrawn+=("$b")
  read -r a b < <("$bin/bench_window_mapped" "minimal" "$bin/bench_minimal_window" --text); labelled+=("$a") labelledDrawn+=("$b")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
t=$(median "${tovan[@]}") m=$(median "${minimal[@]}") l=$(median "${labelled[@]}")
td=$(median "${tovanDrawn[@]}") md=$(median "${minimalDrawn[@]}") ld=$(median "${labelledDrawn[@]}")
echo "window mapped (ms)"
echo "  login window:                ${tovan[*]} (median $t)"
echo "  minimal Qt window, empty:    ${minimal[*]} (median $m)"
echo "  minimal Qt window, with text: ${labelled[*]} (median $l)"
echo "window's first picture drawn (ms)"
echo "  login window:                ${tovanDrawn[*]} (median $td)"
echo "  minimal Qt window, empty:    ${minimalDrawn[*]} (median $md)"
echo "  minimal Qt window, with text: ${labelledDrawn[*]} (median $ld)"
awk -v t="$t" -v m="$m" -v l="$l" -v td="$td" -v md="$md" -v ld="$ld" 'BEGIN {
  printf "start-up / minimal window with text, mapped: %.2fx (goal: at most 1.5x)\n", t / l
  printf "start-up / minimal window with text, drawn:  %.2fx (goal: at most 1.5x)\n", td / ld
  printf "start-up / minimal empty window, mapped:     %.2fx (the empty window loads no fonts)\n", t / m }'

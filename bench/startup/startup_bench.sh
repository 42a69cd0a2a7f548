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

tovan=() minimal=() labelled=()
# Each run starts as after a clean end: a fresh runtime folder, no lock of the run before.
for run in $(seq "$runs"); do
  export XDG_RUNTIME_DIR="$work/run$run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  tovan+=("$("$bin/bench_window_mapped" "支付软件" "$bin/Tovan")")
  minimal+=("$("$bin/bench_window_mapped" "minimal" "$bin/bench_minimal_window")")
  labelled+=("$("$bin/bench_window_mapped" "minimal" "$bin/bench_minimal_window" --text)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
t=$(median "${tovan[@]}") m=$(median "${minimal[@]}") l=$(median "${labelled[@]}")
echo "login window shown:            ${tovan[*]} ms (median $t)"
echo "minimal Qt window, empty:      ${minimal[*]} ms (median $m)"
echo "minimal Qt window, with text:  ${labelled[*]} ms (median $l)"
awk -v t="$t" -v m="$m" -v l="$l" 'BEGIN {
  printf "start-up / minimal window with text: %.2fx (goal: at most 1.5x)\n", t / l
  printf "start-up / minimal empty window:     %.2fx (the empty window loads no fonts)\n", t / m }'

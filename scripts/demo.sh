#!/usr/bin/env bash
# Runs what is built against the local counterpart service: a program folder is laid out in
# <build>/demo-home from demo/, the counterpart listens on 127.0.0.1:18080 (the demo
# deploy.ini's host), and the terminal starts on the current display (or a virtual one).
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
home=$build/demo-home
port=18080

mkdir -p "$home"
cp "$root"/demo/InfoLog.ini "$root"/demo/setup.ini "$root"/demo/deploy.ini "$home"/

echo "== zfmod: signed URLs as another cash-register program gets them"
"$bin"/zfmod_example

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -x "$bin/tovan-counterpart" ]; then
  rm -f "$home/counterpart.db"
  coproc COUNTERPART { exec "$bin"/tovan-counterpart --port "$port" --deploy "$home/deploy.ini" \
                         --db "$home/counterpart.db" --seed "$root/demo/counterpart-seed.json"; }
  pids+=("$COUNTERPART_PID")
  read -r listening <&"${COUNTERPART[0]}"
  echo "== counterpart service listening on 127.0.0.1:$listening (seeded cashiers: see counterpart/README.md)"
fi

if [ -x "$bin/Tovan" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    Xvfb :77 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=:77
    echo "== no display: the terminal runs on the virtual display :77 (look with: xwd -root -display :77 | convert xwd:- shot.png)"
  fi
  echo "== Tovan (program folder $home); log in as 1001 / 123456. Close it to end the demo."
  TOVAN_HOME="$home" "$bin"/Tovan
fi

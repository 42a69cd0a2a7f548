#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own: the login
# window shows, the demo cashier's id and password are typed and Enter pressed, the main window
# appears, and the service's request log holds the login with the workstation id. A second start
# of the program then closes the first one.
#   startup_e2e.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail
# shellcheck source=../run_support.sh
. "$(dirname "${BASH_SOURCE[0]}")/../run_support.sh"

tovan=$1
counterpart=$2
root=$3
artifacts=$4
mkdir -p "$artifacts"
begin_run

fail() {
  echo "FAIL: $*" >&2
  for log in tovan tovan2 counterpart; do
    echo "--- $log output" >&2
    cat "$work/$log.out" >&2 2>/dev/null || true
  done
  xwd -root -silent 2>/dev/null | convert xwd:- "$artifacts/failure.png" 2>/dev/null || true
  exit 1
}

# Our own display: Xvfb picks a free number and writes it to the descriptor.
start_own_display "$work" 1024x768 || fail "Xvfb did not start: $(cat "$work/xvfb.err")"

# The user's folders of this run: the single-instance socket and the secret store's key.
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The counterpart on a free port, seeded with the demo data.
coproc SERVICE { exec "$counterpart" --port 0 --deploy "$root/demo/deploy.ini" --db "$work/service.db" \
                   --seed "$root/demo/counterpart-seed.json" 2>"$work/counterpart.out"; }
pids+=("$SERVICE_PID")
read -r -t 20 port <&"${SERVICE[0]}" || fail "the counterpart did not start"
base="http://127.0.0.1:$port"

# A program folder from the demo template, pointed at that port.
home="$work/home"
mkdir -p "$home"
cp "$root/demo/InfoLog.ini" "$root/demo/setup.ini" "$root/demo/deploy.ini" "$home/"
LC_ALL=C sed -i "s#127\.0\.0\.1:18080#127.0.0.1:$port#g" "$home/InfoLog.ini" "$home/deploy.ini"
export TOVAN_HOME="$home"

"$tovan" >"$work/tovan.out" 2>&1 &
first=$!
pids+=($first)
login=$(timeout 20 xdotool search --sync --onlyvisible --name '^支付软件$' | head -n1) || fail "login window did not show"
sleep 0.5   # let the window paint before it is photographed
xwd -silent -id "$login" | convert xwd:- "$artifacts/login-window.png" || fail "no screenshot of the login window"

timeout 10 xdotool windowfocus --sync "$login" || fail "the login window did not take the focus"
xdotool type --delay 30 '1001'
xdotool key Return
xdotool type --delay 30 '123456'
xdotool key Return

main=$(timeout 30 xdotool search --sync --onlyvisible --name '^支付小插件\(' | head -n1) || fail "main window did not show"
xwd -silent -id "$main" | convert xwd:- "$artifacts/main-window.png" || true
xdotool search --onlyvisible --name '^支付软件$' >/dev/null && fail "the login window is still shown"

requests=$(curl -fsS "$base/admin/requests") || fail "no request log"
[ "$(grep -o '"method":"loginusers"' <<<"$requests" | wc -l)" = 1 ] || fail "not one login request: $requests"
grep -qE '"CUID":"[0-9a-f]{32}"' <<<"$requests" || fail "the login carries no workstation id: $requests"
grep -q '"user_id":"1001"' <<<"$requests" || fail "the login is not the demo cashier's: $requests"
grep -q '"signatureValid":true' <<<"$requests" || fail "the login's signature was refused: $requests"

# A second start closes the running program and shows its own login window.
"$tovan" >"$work/tovan2.out" 2>&1 &
second=$!
pids+=($second)
for _ in $(seq 100); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$first" 2>/dev/null && fail "the first instance did not close when the second started"
timeout 20 xdotool search --sync --onlyvisible --name '^支付软件$' >/dev/null || fail "the second instance shows no login window"
echo "PASS: login window, login with CUID, main window, single instance"

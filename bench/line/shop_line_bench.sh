#!/usr/bin/env bash
# Shop-line benchmark: the terminal against the counterpart over TLS on a link that delays each
# direction by DELAY_MS (default 20), with the round trip measured by ping beside it. Two network
# namespaces joined by vde2 (vde_switch --hub on a tap in the service's namespace, wirefilter
# between it and a tap in the terminal's; this kernel has no netem); the counterpart in one, the
# terminal under Xvfb in the other, driven with xdotool as a cashier would. Each run starts the
# terminal, logs in, pays at once, pays a code the customer confirms after a few polls, waits
# IDLE_SECONDS (default 20; longer than a ready connection lives, so like five idle minutes) and
# pays again. Enter -> picture painted is timed on the X server's clock; TCP connections, TLS
# handshakes and each poll's time on the wire come from a capture on the terminal's tap.
#   bench_shop_line.sh [RUNS] [TERMINAL_BIN]   (as root; TERMINAL_BIN: the bin folder whose Tovan
#                                               runs, default this one; the counterpart and tools
#                                               are always this folder's)
# Only addresses inside the namespaces (198.18.0.0/24); everything started is stopped and the
# namespaces removed at the end.
set -euo pipefail
bin=$(cd "$(dirname "$0")" && pwd)
runs=${1:-7}
terminal=$(cd "${2:-$bin}" && pwd)
idle=${IDLE_SECONDS:-20}
delay=${DELAY_MS:-20}
[ "$(id -u)" = 0 ] || { echo "bench_shop_line.sh: run it as root (network namespaces)" >&2; exit 2; }
for tool in vde_switch wirefilter tcpdump ip ping Xvfb xdotool openssl jq; do
  command -v "$tool" >/dev/null || { echo "bench_shop_line.sh: $tool is missing" >&2; exit 2; }
done
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$bin/../CMakeCache.txt")
work=$(mktemp -d)
srv=tovan-line-srv-$$ term=tovan-line-term-$$
server=198.18.0.1 client=198.18.0.2 port=8443
pids=()

cleanup() {
  set +e
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  sleep 0.5
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  [ -s "$work/wirefilter.pid" ] && kill -- "-$(cat "$work/wirefilter.pid")" 2>/dev/null
  [ -s "$work/vde.pid" ] && kill "$(cat "$work/vde.pid")" 2>/dev/null
  wait 2>/dev/null
  ip netns del "$term" 2>/dev/null
  ip netns del "$srv" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
# A failure keeps a picture of the terminal's screen and its output in the current folder.
fail() {
  echo "bench_shop_line.sh: $*" >&2
  [ -n "${DISPLAY:-}" ] && in_term xwd -root -silent 2>/dev/null | convert xwd:- "$PWD/bench_shop_line_failure.png" 2>/dev/null
  cp "$work/tovan.out" "$PWD/bench_shop_line_failure.log" 2>/dev/null
  exit 1
}
# (Whatever runs in the background is started by ip itself, which becomes it, so $! is its id.)
in_term() { ip netns exec "$term" "$@"; }
now() { date +%s.%N; }

# --- the link ----------------------------------------------------------------------------------
ip netns add "$srv"
ip netns add "$term"
ip -n "$srv" link set lo up
ip -n "$term" link set lo up
ip -n "$srv" tuntap add dev tvl-s mode tap
ip -n "$term" tuntap add dev tvl-t mode tap
ip -n "$srv" addr add "$server/24" dev tvl-s
ip -n "$term" addr add "$client/24" dev tvl-t
ip -n "$srv" link set tvl-s up
ip -n "$term" link set tvl-t up
ip netns exec "$srv" vde_switch --daemon --hub --tap tvl-s --sock "$work/vde" --pidfile "$work/vde.pid" \
  </dev/null >"$work/vde.log" 2>&1
# wirefilter in a session of its own, so that it and its feeding sleep stop together.
ip netns exec "$term" setsid -f sh -c 'echo $$ >"$0/wirefilter.pid"; sleep infinity | wirefilter -v "$0/vde:tap://tvl-t" -d "$1"' \
  "$work" "$delay" </dev/null >"$work/wirefilter.log" 2>&1
for _ in $(seq 50); do in_term ping -c1 -W1 "$server" >/dev/null 2>&1 && break; sleep 0.2; done
in_term ping -c1 -W1 "$server" >/dev/null 2>&1 || fail "the link does not carry: $(cat "$work/wirefilter.log")"
# Fixed neighbours: an address lookup never adds a round trip in the middle of a figure.
ip -n "$term" neigh replace "$server" lladdr "$(ip -n "$srv" -j link show dev tvl-s | jq -r '.[0].address')" dev tvl-t nud permanent
ip -n "$srv" neigh replace "$client" lladdr "$(ip -n "$term" -j link show dev tvl-t | jq -r '.[0].address')" dev tvl-s nud permanent
rtt=$(in_term ping -c 20 -i 0.2 "$server" | sed -n 's/.*time=\([0-9.]*\) ms/\1/p' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')

# --- the service: TLS with a CA of this run ----------------------------------------------------
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/ca.key" -out "$work/ca.pem" \
  -days 2 -subj /CN=tovan-bench-ca 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/service.key" -out "$work/service.csr" \
  -subj "/CN=$server" 2>/dev/null
printf 'subjectAltName=IP:%s\n' "$server" >"$work/service.ext"
openssl x509 -req -in "$work/service.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
  -extfile "$work/service.ext" -out "$work/service.pem" 2>/dev/null

home="$work/home"
mkdir -p "$home"
cp "$src/demo/InfoLog.ini" "$src/demo/setup.ini" "$src/demo/deploy.ini" "$work/ca.pem" "$home/"
LC_ALL=C sed -i "s#http://127\.0\.0\.1:18080#https://$server:$port#g" "$home/InfoLog.ini" "$home/deploy.ini"
LC_ALL=C sed -i 's#^\[service\]#[service]\nca_file=ca.pem#' "$home/deploy.ini"
LC_ALL=C sed -i '7s#=[^\r]*#=1#' "$home/setup.ini"   # the success notice closes after 1 s
# The shop prints nothing: no receipt reaches a shared printer queue.
sed 's/"printmod": "1"/"printmod": "0"/' "$src/demo/counterpart-seed.json" >"$work/seed.json"
ip netns exec "$srv" "$bin/tovan-counterpart" --port "$port" --listen "$server" --deploy "$home/deploy.ini" \
  --db "$work/service.db" --seed "$work/seed.json" --tls-cert "$work/service.pem" --tls-key "$work/service.key" \
  >"$work/counterpart.port" 2>"$work/counterpart.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/counterpart.port" ] && break; sleep 0.1; done
[ -s "$work/counterpart.port" ] || fail "the counterpart did not start: $(cat "$work/counterpart.err")"

# --- the terminal's display and the capture ----------------------------------------------------
ip netns exec "$term" Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM
export TOVAN_HOME="$home" XDG_CONFIG_HOME="$work/config"
ip netns exec "$term" tcpdump -i tvl-t -s 256 -U -w "$work/capture.pcap" "tcp port $port" 2>"$work/tcpdump.err" &
capture=$!
pids+=("$capture")
sleep 1

mark() { echo "$1 $2 $(now)" >>"$work/marks"; }
login_ms=() now_ms=() polled_ms=() idle_ms=()
title='支付小插件('
# Waits until no window of the notice's title but the main window shows (the notice closed).
notice_closed() {
  for _ in $(seq 100); do
    [ "$(in_term xdotool search --onlyvisible --name '^支付小插件\(' 2>/dev/null | wc -l)" -le 1 ] && return 0
    sleep 0.1
  done
  fail "a notice did not close: $(for w in $(in_term xdotool search --onlyvisible --name '^支付小插件\('); do
    echo "$w $(in_term xdotool getwindowname "$w") $(in_term xdotool getwindowgeometry "$w" | tr '\n' ' ')"; done)"
}
pay() {
  local code=$1 skip=$2
  in_term xdotool windowfocus --sync "$main"
  in_term xdotool type --delay 40 12.30
  in_term xdotool key Return
  in_term xdotool type --delay 20 "$code"
  in_term "$bin/bench_enter_to_painted" "$title" "$skip" || fail "no notice after the payment: $(tail -5 "$work/tovan.out")"
  notice_closed
}
for run in $(seq "$runs"); do
  export XDG_RUNTIME_DIR="$work/run$run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  start=$(now)
  ip netns exec "$term" "$terminal/Tovan" >"$work/tovan.out" 2>&1 &
  tovan=$!
  pids+=("$tovan")
  login=$(in_term timeout 20 xdotool search --sync --onlyvisible --name '^支付软件$' | head -n1) || fail "no login window"
  in_term timeout 10 xdotool windowfocus --sync "$login"
  in_term xdotool type --delay 30 1001
  in_term xdotool key Return
  in_term xdotool type --delay 30 123456
  # The main window is the wide one; its title may come with its activation.
  login_ms+=("$(in_term "$bin/bench_enter_to_painted" "" 0 1000)") || fail "no main window after the login"
  main=$(in_term timeout 10 xdotool search --sync --onlyvisible --name '^支付小插件\(' | head -n1) || fail "no main window"
  sleep 0.5
  echo "login#$run $start $(now)" >>"$work/marks"
  start=$(now)
  now_ms+=("$(pay 134567890123456780 0)")
  echo "now#$run $start $(now)" >>"$work/marks"
  start=$(now)
  # Paid on the third query; the wait window carries no title of the notice's.
  polled_ms+=("$(pay 134567890123456785 0)")
  echo "polled#$run $start $(now)" >>"$work/marks"
  sleep "$idle"
  start=$(now)
  idle_ms+=("$(pay 134567890123456781 0)")
  echo "idle#$run $start $(now)" >>"$work/marks"
  # The terminal ends on TERM; one that has not after 3 s is ended anyway.
  kill "$tovan"
  for _ in $(seq 30); do kill -0 "$tovan" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$tovan" 2>/dev/null || true
  wait "$tovan" 2>/dev/null || true
done
sleep 1
kill "$capture"   # tcpdump writes out its capture
wait "$capture" 2>/dev/null || true

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
figure() {   # name, goal in RTT, the milliseconds of each run
  local name=$1 goal=$2
  shift 2
  local m
  m=$(median "$@")
  awk -v name="$name" -v m="$m" -v rtt="$rtt" -v goal="$goal" -v all="$*" 'BEGIN {
    printf "%-50s median %6.1f ms = %5.2f RTT (%s)   runs: %s\n", name, m, m / rtt,
           goal == "-" ? "no goal: the polls are 500 ms apart" : "goal: at most " goal " RTT", all }'
}
echo "shop line: $delay ms each way, round trip by ping $rtt ms (median of 20); $runs runs; terminal $terminal/Tovan"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
figure "login, Enter -> main window painted" 2.5 "${login_ms[@]}"
figure "payment at once, Enter -> notice painted" 1.3 "${now_ms[@]}"
figure "payment after ${idle} s idle, Enter -> notice painted" 1.3 "${idle_ms[@]}"
figure "payment after 3 polls, Enter -> notice painted" "-" "${polled_ms[@]}"
/usr/bin/python3 "$bin/bench_shop_line_capture.py" "$work/capture.pcap" "$work/marks" "$port" "$rtt"

#!/usr/bin/env bash
# The journal record of a money request is on the disk before the request's first byte: the real
# Tovan binary runs under strace against the real counterpart, and for each row of the table the
# trace must show, in this order, the record's write into the journal's WAL file, its sync
# (fsync/fdatasync of that file), and then the first send of the request to the service.
#   journal_sync_trace.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
#
# A row: name | the function below that makes the request through the windows | the request's
# path | a text its bytes must also carry (empty: none). A new money request is one more row and
# one more function.
set -euo pipefail

tovan_binary=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../payment/payment_session.sh
. "$here/../payment/payment_session.sh"

command -v strace >/dev/null || { echo "SKIP: strace is not installed (scripts/install-deps.sh)"; exit 77; }

rows=(
  "code payment|act_code_payment|/Zfmod/zfmod/wxfkpay.php|"
  "card deduction|act_card_deduction|/Zfmod/zfmod/getmember.php|88880001K"
)

act_code_payment() { payment_pay 12.30 134567890123456780; }

# The member page's 手工扣款: member 13800138000 looked up, 3.20 taken off the card (the body's
# order number begins with the shop's "K" prefix, which the lookup's body never holds).
act_card_deduction() {
  sleep 3   # the code payment's notice closes by itself
  timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus"
  xdotool mousemove --window "$main" 515 36 click 1
  sleep 0.5
  xdotool mousemove --window "$main" 645 167 click 1
  local deduction
  deduction=$(timeout 10 xdotool search --sync --onlyvisible --name '^手动会员扣款$' | head -n1) ||
    payment_fail "the card deduction window did not open"
  timeout 10 xdotool windowfocus --sync "$deduction" || payment_fail "the deduction window did not take the focus"
  xdotool type --delay 30 13800138000
  xdotool key Return
  sleep 1.5
  xdotool type --delay 40 3.20
  xdotool key Return
  for _ in $(seq 100); do
    curl -fsS "$base/admin/requests" | jq -e '[.[] | select(.method == "cardpay")] | length >= 1' >/dev/null && return 0
    sleep 0.1
  done
  payment_fail "no card deduction reached the counterpart"
}

payment_e2e_begin
payment_start_display
payment_start_counterpart
payment_program_folder

# Tovan under strace: every thread, file descriptors named by their paths, the request's bytes.
trace=$work/trace
tovan=$work/traced-tovan
cat >"$tovan" <<SCRIPT
#!/bin/sh
exec strace -f -y -s 400 -o "$trace" \
  -e trace=openat,write,pwrite64,writev,pwritev,fsync,fdatasync,connect,sendto,sendmsg "$tovan_binary"
SCRIPT
chmod +x "$tovan"
payment_login

# Line numbers in the trace: the first send carrying the request; before it, the last write into
# the journal's WAL and the first sync of it after that write, counted where the sync returned.
order_in_trace() {
  /usr/bin/python3 - "$trace" "$1" "$2" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
path, also = sys.argv[2], sys.argv[3]
wal = "payments.journal-wal>"
send = next((i for i, l in enumerate(lines)
             if re.match(r"\d+ +(sendto|sendmsg|write|writev)\(\d+<(socket|TCP)", l) and path in l and also in l), None)
if send is None:
    sys.exit("no send of " + path + " in the trace")
writes = [i for i in range(send) if re.match(r"\d+ +(pwrite64|write|pwritev|writev)\(\d+<[^>]*" + re.escape(wal), lines[i])]
if not writes:
    sys.exit("no journal write before the send")
record = writes[-1]
done = None
for i in range(record, send):
    m = re.match(r"(\d+) +f(data)?sync\(\d+<[^>]*" + re.escape(wal) + r"(.*)", lines[i])
    if not m:
        continue
    if "unfinished" not in m.group(3) and m.group(3).rstrip().endswith("= 0"):
        done = i
        break
    pid = m.group(1)
    done = next((j for j in range(i + 1, send)
                 if lines[j].startswith(pid + " ") and re.search(r"<\.\.\. f(data)?sync resumed>.*= 0", lines[j])), None)
    if done is not None:
        break
if done is None:
    sys.exit("the journal write at line %d is not synced before the send at line %d" % (record + 1, send + 1))
print("write %d, sync %d, send %d" % (record + 1, done + 1, send + 1))
PY
}

for row in "${rows[@]}"; do
  IFS='|' read -r name act path also <<<"$row"
  "$act"
  sleep 1
  result=$(order_in_trace "$path" "$also") || { cp "$trace" "$artifacts/trace.txt"; payment_fail "$name: $result"; }
  echo "$name: $result"
done
cp "$trace" "$artifacts/trace.txt"
echo "PASS: every journal record was synced before its request's first byte (trace in $artifacts/trace.txt)"

#!/usr/bin/env bash
# Runs what is built against the local counterpart service: a program folder is laid out in
# <build>/demo-home from demo/, the counterpart listens on 127.0.0.1:18080 (the demo
# deploy.ini's host), and the terminal starts on the current display for the demo cashier.
# With no display there is no one to use it: the terminal then runs on a virtual display of its
# own, one payment is made the way a cashier makes it (login, amount, code, Enter), the receipt
# PDF and screenshots are kept in <build>/demo-output, and everything started here ends.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
home=$build/demo-home
port=18080
demo_refund_password=8866
tovan=$bin/Tovan
counterpart=$bin/tovan-counterpart
# shellcheck source=../tests/e2e/payment/payment_session.sh
. "$root/tests/e2e/payment/payment_session.sh"

begin_run

payment_fail() {
  echo "demo: $*" >&2
  for log in tovan counterpart; do
    [ -s "$work/$log.out" ] && { echo "--- $log output" >&2; cat "$work/$log.out" >&2; }
  done
  exit 1
}

# Saving the settings page starts Tovan again by itself; the demo (and its counterpart) lasts as
# long as the restarted program does. A running Tovan holds its instance lock, which names its
# process id on the first line.
follow_restarts() {
  local lock pid
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ]; then
    lock=$XDG_RUNTIME_DIR/tovan-Tovan.lock
  else
    lock=${TMPDIR:-/tmp}/tovan-$(id -u)-Tovan.lock
  fi
  while :; do
    pid=""
    for _ in $(seq 50); do
      pid=$(head -n1 "$lock" 2>/dev/null) || pid=""
      [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && break
      pid=""
      sleep 0.1
    done
    [ -n "$pid" ] || return 0
    echo "== Tovan started again (process $pid); close it to end the demo."
    while kill -0 "$pid" 2>/dev/null; do sleep 0.5; done
  done
}

echo "== zfmod: signed URLs as another cash-register program gets them"
"$bin"/zfmod_example

if [ -n "${DISPLAY:-}" ]; then
  mkdir -p "$home"
  cp "$root"/demo/InfoLog.ini "$root"/demo/setup.ini "$root"/demo/deploy.ini "$home"/
  # Refunds ask for the demo refund password (README); it is kept protected for this user.
  printf '%s\n' "$demo_refund_password" | "$bin"/tovan-refund-password "$home"
  # Receipts land as PDFs when the CUPS PDF queue is set up; otherwise the default printer.
  if payment_queue_installed; then
    LC_ALL=C sed -i "4s#=[^\r]*#=$queue#" "$home/setup.ini"
    echo "== receipts print on the CUPS queue $queue (PDFs in ${pdf_folders[*]})"
  fi
  if [ -x "$counterpart" ]; then
    payment_start_counterpart "$port" "$home/counterpart.db"
    echo "== counterpart service listening on 127.0.0.1:$port (seeded cashiers: see counterpart/README.md)"
  fi
  echo "== Tovan (program folder $home); log in as 1001 / 123456. Close it to end the demo."
  TOVAN_HOME="$home" "$tovan"
  follow_restarts
  exit 0
fi

# No display: one scripted payment on a virtual display.
artifacts=$build/demo-output
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.pdf
if ! payment_queue_installed; then
  echo "== starting the CUPS PDF queue $queue"
  bash "$root/scripts/start-services.sh" || true
fi
payment_queue_installed || payment_fail "the CUPS queue $queue is not available, so no receipt can print"
payment_start_display
mkdir -p "$home"
payment_start_counterpart "$port" "$home/counterpart.db"
echo "== counterpart service listening on 127.0.0.1:$port"
payment_program_folder "$home"
printf '%s\n' "$demo_refund_password" | "$bin"/tovan-refund-password "$home"
echo "== no display: Tovan runs on the virtual display $DISPLAY (program folder $home)"
payment_login
echo "== logged in as 1001; paying 12.30 with the WeChat code 134567890123456780"
payment_pay 12.30 134567890123456780
payment_screenshots
order=$(payment_stored_order)
echo "== the counterpart stored order $bill as ${order%%|*} fen, ${order#*|}"
payment_receipt_pdf
echo "== receipt PDF: $pdf ($page_size)"
echo "== screenshots: $artifacts/success-notice.png, $artifacts/main-after-payment.png"

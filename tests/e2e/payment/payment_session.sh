# One scripted code payment on the real Tovan binary, shared by the end-to-end test and the demo.
# Source it, set the variables below, then call the functions in order:
#   work        an empty folder of this run (display file, logs, program folder)
#   artifacts   where the screenshots and the receipt PDF are kept
#   tovan, counterpart, root   the two binaries and the source tree (demo/ templates)
# Every wait is bounded; payment_fail is called with the reason when one runs out.
# The caller owns `pids` (what it started) and kills them on exit.

# shellcheck source=../run_support.sh
. "$(dirname "${BASH_SOURCE[0]}")/../run_support.sh"

queue=TovanPDF
receipt_width_pt=226.77   # 80 mm

# cups-pdf writes into the printing user's ~/PDF, or its spool folder for jobs it cannot map. The
# runs find their receipts there by job name, so ctest runs one at a time (RESOURCE_LOCK).
pdf_folders=("$HOME/PDF" /var/spool/cups-pdf/ANONYMOUS)

payment_queue_installed() { lpstat -p "$queue" >/dev/null 2>&1; }

# The start of an end-to-end run: skipped (77) without the queue, an emptied $artifacts folder,
# the run's work folder, and its failure: the reason, both programs' output, a screenshot.
payment_e2e_begin() {
  if ! payment_queue_installed; then
    echo "SKIP: the CUPS queue $queue is not installed; scripts/start-services.sh sets it up"
    exit 77
  fi
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*.png "$artifacts"/*.pdf
  begin_run
}

payment_fail() {
  echo "FAIL: $*" >&2
  for log in tovan counterpart; do
    echo "--- $log output" >&2
    cat "$work/$log.out" >&2 2>/dev/null || true
  done
  xwd -root -silent 2>/dev/null | convert xwd:- "$artifacts/failure.png" 2>/dev/null || true
  exit 1
}

# Our own display: Xvfb picks a free number and writes it to the descriptor.
payment_start_display() {
  start_own_display "$work" 1366x768 || payment_fail "Xvfb did not start: $(cat "$work/xvfb.err")"
}

# The counterpart seeded with the demo data, on PORT (default: a free one) with its state in DB
# (default: in the run's folder); sets `port`, `base` and `service_db`.
payment_start_counterpart() {
  service_db=${2:-$work/service.db}
  rm -f "$service_db"
  coproc SERVICE { exec "$counterpart" --port "${1:-0}" --deploy "$root/demo/deploy.ini" --db "$service_db" \
                     --seed "$root/demo/counterpart-seed.json" 2>"$work/counterpart.out"; }
  pids+=("$SERVICE_PID")
  read -r -t 20 port <&"${SERVICE[0]}" || payment_fail "the counterpart did not start"
  base="http://127.0.0.1:$port"
}

# A program folder (default: in the run's folder) from the demo template, pointed at that port
# and printing on the PDF queue (line 4 of setup.ini is the printer name; GBK bytes never hold
# "=" or CR, so sed is safe); sets `home`.
payment_program_folder() {
  home=${1:-$work/home}
  mkdir -p "$home"
  cp "$root/demo/InfoLog.ini" "$root/demo/setup.ini" "$root/demo/deploy.ini" "$home/"
  LC_ALL=C sed -i "s#127\.0\.0\.1:18080#127.0.0.1:$port#g" "$home/InfoLog.ini" "$home/deploy.ini"
  LC_ALL=C sed -i "4s#=[^\r]*#=$queue#" "$home/setup.ini"
  LC_ALL=C grep -q "=$queue"$'\r'"\?\$" <(sed -n 4p "$home/setup.ini") || payment_fail "setup.ini does not name $queue"
  export TOVAN_HOME="$home"
  # The user's folders of this run: the single-instance socket and the secret store's key.
  export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

# Starts Tovan, logs in as the demo cashier and waits for the main window; sets `main`.
payment_login() {
  touch "$work/before-print"
  "$tovan" >"$work/tovan.out" 2>&1 &
  pids+=($!)
  local login
  login=$(timeout 20 xdotool search --sync --onlyvisible --name '^支付软件$' | head -n1) ||
    payment_fail "login window did not show"
  timeout 10 xdotool windowfocus --sync "$login" || payment_fail "the login window did not take the focus"
  xdotool type --delay 30 '1001'
  xdotool key Return
  xdotool type --delay 30 '123456'
  xdotool key Return
  main=$(timeout 30 xdotool search --sync --onlyvisible --name '^支付小插件\(' | head -n1) ||
    payment_fail "main window did not show"
}

# The amount into the cashier page's amount field (focused after the login), Enter to the code
# field, the code, Enter to pay; sets `bill` to the order number the counterpart received.
payment_pay() {
  local amount=$1 code=$2
  timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus"
  sleep 0.3   # the first paint of the cashier page, so the amount field has the keyboard
  xdotool type --delay 40 "$amount"
  xdotool key Return
  xdotool type --delay 20 "$code"
  xdotool key Return
  bill=""
  for _ in $(seq 150); do
    bill=$(curl -fsS "$base/admin/requests" | jq -r '[.[] | select(.method == "wxfkpay")][0].params.bill // empty') || true
    [ -n "$bill" ] && break
    sleep 0.1
  done
  [ -n "$bill" ] || payment_fail "no payment request reached the counterpart: $(curl -fsS "$base/admin/requests")"
}

# The stored order of `bill` once the payment succeeded: "total_fen|state".
payment_stored_order() {
  local row=""
  for _ in $(seq 100); do
    row=$(sqlite3 "file:$service_db?mode=ro" "SELECT total_fen || '|' || state FROM orders WHERE bill = '$bill'" 2>/dev/null) || true
    [ -n "$row" ] && break
    sleep 0.1
  done
  echo "$row"
}

# Waits for the success notice and photographs the screen with it; then waits until it closed
# itself (setup.ini's seconds) and photographs the main window.
payment_screenshots() {
  local notice
  # The notice carries the main window's title; it is the other window with it.
  notice=""
  for _ in $(seq 150); do
    notice=$(xdotool search --onlyvisible --name '^支付小插件\(' 2>/dev/null | grep -vx "$main" | head -n1) || true
    [ -n "$notice" ] && break
    sleep 0.1
  done
  [ -n "$notice" ] || payment_fail "no success notice showed"
  sleep 0.8   # the notice stays for setup.ini's seconds (2); let it paint first
  xwd -silent -id "$notice" | convert xwd:- "$artifacts/success-notice.png" || payment_fail "no screenshot of the notice"
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name '^支付小插件\(' 2>/dev/null | grep -qx "$notice" || break
    sleep 0.1
  done
  sleep 0.3
  xwd -silent -id "$main" | convert xwd:- "$artifacts/main-after-payment.png" ||
    payment_fail "no screenshot of the main window"
}

# The receipt PDF that cups-pdf wrote during this run, copied to the artifacts; sets `pdf` (the
# copy) and `page_size` (pdfinfo's "W x H pts"). The job is named after the layout: by default
# QuickRep1, the payment receipt, written after $work/before-print; another print names its job
# pattern, its marker file in $work, its copy's name and what it is. The text is not readable back,
# as the queue re-encodes the fonts. A PDF still being written has no page size yet.
payment_receipt_pdf() {
  local pattern=${1:-'*QuickRep1*.pdf'} marker=${2:-before-print} copy=${3:-receipt-$bill.pdf}
  local what=${4:-payment receipt} found="" candidate size
  for _ in $(seq 600); do
    while IFS= read -r -d '' candidate; do
      size=$(pdfinfo "$candidate" 2>/dev/null | sed -n 's/^Page size: *//p') || size=""
      [ -n "$size" ] || continue
      found=$candidate page_size=$size
      break
    done < <(find "${pdf_folders[@]}" -maxdepth 1 -name "$pattern" -newer "$work/$marker" -print0 2>/dev/null)
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || payment_fail "no $what arrived in ${pdf_folders[*]}"
  pdf="$artifacts/$copy"
  cp "$found" "$pdf"
  rm -f "$found"
}

# Whether pdfinfo's page size is 80 mm wide (the PDF rounds to whole points).
payment_receipt_is_80mm() {
  awk -v w="${page_size%% *}" -v want="$receipt_width_pt" 'BEGIN { d = w - want; exit !(d < 1 && d > -1) }'
}

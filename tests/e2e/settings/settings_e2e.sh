#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own: the demo
# cashier logs in with the receipts going to the CUPS PDF queue TovanPDF, opens the settings page
# with the demo maintenance password, types the second queue TovanPDF2 as the printer and saves.
# The program ends and starts again by itself in the same program folder; after a new login a
# payment's receipt arrives as a job of TovanPDF2.
#   settings_e2e.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

tovan=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../payment/payment_session.sh
. "$here/../payment/payment_session.sh"

new_queue=TovanPDF2
if ! lpstat -p "$new_queue" >/dev/null 2>&1; then
  echo "SKIP: the CUPS queue $new_queue is not installed; scripts/start-services.sh sets it up"
  exit 77
fi
payment_e2e_begin

shot() { xwd -silent -id "$1" | convert xwd:- "$artifacts/$2.png" || payment_fail "no screenshot $2"; }

# The jobs CUPS finished on a queue.
finished_jobs() { lpstat -W completed -o "$1" 2>/dev/null | grep -c "^$1-" || true; }

# Places in the main window (its design size is 1103 x 682; the pages start below the 70 pixel bar).
settings_entry=(745 35)
printer_field=(800 108)
save_button=(700 586)

click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

payment_start_display
payment_start_counterpart
payment_program_folder
payment_login
first_run=${pids[-1]}

timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus"
click "${settings_entry[@]}"
prompt=$(timeout 10 xdotool search --sync --onlyvisible --name '^请输入管理员密码:$' | head -n1) ||
  payment_fail "the maintenance prompt did not show"
timeout 10 xdotool windowfocus --sync "$prompt" || payment_fail "the maintenance prompt did not take the focus"
xdotool type --delay 30 'weihu2026'
xdotool key Return
sleep 0.5   # the page is filled and painted
timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus back"
click "${printer_field[@]}"
xdotool key ctrl+a
xdotool type --delay 30 "$new_queue"
sleep 0.3
shot "$main" settings-page
click "${save_button[@]}"

# The saved notice closes itself after a second; then this run ends and a new one starts.
for _ in $(seq 150); do
  kill -0 "$first_run" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$first_run" 2>/dev/null && payment_fail "the program did not end after saving"
LC_ALL=C grep -q "=$new_queue"$'\r'"\?\$" <(sed -n 4p "$TOVAN_HOME/setup.ini") ||
  payment_fail "setup.ini does not name $new_queue: $(sed -n 4p "$TOVAN_HOME/setup.ini")"

login=$(timeout 20 xdotool search --sync --onlyvisible --name '^支付软件$' | head -n1) ||
  payment_fail "the program did not start again"
second_run=$(xdotool getwindowpid "$login") || payment_fail "the restarted program has no process id"
pids+=("$second_run")
[ "$second_run" != "$first_run" ] || payment_fail "the login window belongs to the first run"
[ "$(readlink "/proc/$second_run/exe")" = "$(readlink -f "$tovan")" ] || payment_fail "another program was started"
tr '\0' '\n' <"/proc/$second_run/environ" | grep -qx "TOVAN_HOME=$TOVAN_HOME" ||
  payment_fail "the restarted program lost its program folder"

timeout 10 xdotool windowfocus --sync "$login" || payment_fail "the login window did not take the focus"
xdotool type --delay 30 '1001'
xdotool key Return
xdotool type --delay 30 '123456'
xdotool key Return
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^支付小插件\(' | head -n1) ||
  payment_fail "main window did not show after the restart"

new_before=$(finished_jobs "$new_queue")
touch "$work/before-print"
payment_pay 12.30 134567890123456780
payment_screenshots
payment_receipt_pdf
new_after=$new_before
for _ in $(seq 100); do
  new_after=$(finished_jobs "$new_queue")
  [ "$new_after" -gt "$new_before" ] && break
  sleep 0.1
done
[ "$new_after" -eq $((new_before + 1)) ] || payment_fail "$new_queue finished $((new_after - new_before)) jobs, not 1"
echo "PASS: saved $new_queue; the restarted program (pid $second_run) printed $pdf ($page_size) on it;" \
     "screenshots in $artifacts"

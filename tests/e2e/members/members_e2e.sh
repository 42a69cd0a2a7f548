#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own: the demo
# cashier logs in and opens the member page's 手工扣款.
#  1. Member 13800138000 is loaded and 12.50 keyed; then the second member's phone 13900139000 is
#     typed into the code field: Enter looks that member up (nothing is taken off the first card),
#     and Enter in the amount takes 12.50 off the second member's card.
#  2. The day's stored-value list holds that deduction; 存盘 writes it into a workbook.
#  3. A deduction whose reply the counterpart delays past the transport's limit while it completes
#     it: a second tap and Enter during it change nothing; the terminal says the state is unknown,
#     finds the deduction in the member lists by itself and prints its receipt as a reprint; the
#     counterpart holds one cardpay of it.
#  4. A deduction during which Tovan is killed (-9): at the next login it is listed as unsettled,
#     found in the member lists and its receipt reprinted; one cardpay on the counterpart.
#   members_e2e.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

tovan=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../payment/payment_session.sh
. "$here/../payment/payment_session.sh"

payment_e2e_begin
rm -f "$artifacts"/*.xlsx

shot() { xwd -silent -id "$1" | convert xwd:- "$artifacts/$2.png" || payment_fail "no screenshot $2"; }
# The whole screen, dialogs included (import reads the root with what lies on it).
screen_shot() { import -window root "$artifacts/$1.png" || payment_fail "no screenshot $1"; }
admin() { curl -fsS -X POST -H 'Content-Type: application/json' -d "${2:-{\}}" "$base/admin/$1" >/dev/null; }
journal_state() { sqlite3 "file:$home/payments.journal?mode=ro" "SELECT state FROM payments WHERE bill = '$1'" 2>/dev/null || true; }

# Places in the main window (the pages start below the 70 pixel bar) and in the deduction window.
member_entry=(515 36)
list_button=(50 167)
export_button=(220 167)
deduction_button=(645 167)
code_field=(150 58)
confirm_button=(400 206)

click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Waits up to $2 tenths of a second for command $1 to succeed.
wait_for() {
  for _ in $(seq "$2"); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# The visible window whose name matches, once it shows.
window_named() { timeout "${2:-10}" xdotool search --sync --onlyvisible --name "$1" | head -n1; }

# The visible message dialog (it carries the main window's title), other than the main window.
message_window() { xdotool search --onlyvisible --name '^支付小插件\(' 2>/dev/null | grep -vx "$main" | head -n1; }

# The message dialog that has the keyboard (it carries the main window's title): the one a
# cashier answers, also when the follow-up's notice has opened above another one.
focused_message() {
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$focus" != "$main" ] && xdotool getwindowname "$focus" 2>/dev/null | grep -q '^支付小插件('  && echo "$focus"
}

# Waits for a message dialog with the keyboard, photographs the screen as $1 and answers it with
# Enter (its one button).
answer_message() {
  local notice=""
  wait_for 'notice=$(focused_message); [ -n "$notice" ]' "${2:-100}" || payment_fail "no message ($1)"
  # Above the main window, and (once its bring-to-front has run) above the deduction window too.
  above "$notice" || payment_fail "the message ($1) is under the main window"
  [ -z "${deduction:-}" ] || wait_for 'above "$notice" "$deduction"' 50 || payment_fail "the message ($1) stays under the deduction window"
  sleep 0.5   # let the dialog paint first
  screen_shot "$1"
  xdotool key Return
  wait_for '[ "$(xdotool getwindowfocus 2>/dev/null)" != '"$notice"' ]' 50 || true
}

# Whether window $1 lies above window $2 (default: the main window) in the root's children (bottom
# to top; no window manager runs).
window_ids() { grep -o '0x[0-9a-f]*' | while read -r id; do echo $((id)); done; }
above() {
  local order one other
  order=$(xwininfo -root -children | grep -E '^ +0x' | window_ids | tac)
  one=$(grep -nx "$1" <<<"$order" | cut -d: -f1 | head -n1)
  other=$(grep -nx "${2:-$main}" <<<"$order" | cut -d: -f1 | head -n1)
  [ -n "$one" ] && [ -n "$other" ] && [ "$one" -gt "$other" ]
}

# Waits until no visible window matches the name.
gone() { wait_for "! xdotool search --onlyvisible --name '$1' >/dev/null 2>&1" 100; }

# The member exchange requests of one method that reached the counterpart.
member_requests() {
  curl -fsS "$base/admin/requests" | jq -c --arg m "$1" '[.[] | select(.path == "/Zfmod/zfmod/getmember.php" and .method == $m)]'
}
count_of() { member_requests "$1" | jq length; }

# Opens the member page's card deduction window; sets `deduction`.
open_deduction() {
  timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus"
  sleep 0.3
  click "${member_entry[@]}"
  sleep 0.5
  click "${deduction_button[@]}"
  deduction=$(window_named '^手动会员扣款$') || payment_fail "the card deduction window did not open"
  timeout 10 xdotool windowfocus --sync "$deduction" || payment_fail "the deduction window did not take the focus"
}

# Looks member $1 up by phone through the code field and waits for the lookup's reply.
look_up() {
  local before
  before=$(count_of info)
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_for '[ "$(count_of info)" -gt '"$before"' ]' 100 || payment_fail "no lookup of $1 reached the counterpart"
  sleep 0.5
}

# The order number of the newest cardpay once there are $1 of them.
newest_cardpay() {
  wait_for '[ "$(count_of cardpay)" -ge '"$1"' ]' 150 || payment_fail "no card deduction reached the counterpart"
  member_requests cardpay | jq -r '.[-1].params.out_trade_no'
}

# The counterpart's records of deduction $1 and the cardpay requests it got for it.
stored_deductions() { sqlite3 "file:$service_db?mode=ro" "SELECT COUNT(*) FROM member_orders WHERE out_trade_no = '$1'"; }
cardpays_of() { member_requests cardpay | jq --arg b "$1" '[.[] | select(.params.out_trade_no == $b)] | length'; }

payment_start_display
payment_start_counterpart
payment_program_folder
payment_login
tovan_pid=${pids[-1]}
open_deduction
shot "$main" member-page

# --- 1. a second member's code in the code field is looked up, never charged to the first ---
look_up 13800138000
xdotool type --delay 40 '12.50'
shot "$deduction" card-deduction-member
click_in "$deduction" "${code_field[@]}"
look_up 13900139000
[ "$(count_of cardpay)" = 0 ] || payment_fail "Enter in the code field charged the member loaded before"
shot "$deduction" card-deduction-second-member
xdotool key Return   # the amount field has the focus again, with 12.50
paid=$(newest_cardpay 1)
[ "$(member_requests cardpay | jq -r '.[0].params.openid')" = o8888M000000000000002 ] ||
  payment_fail "the deduction did not go to the second member"
stored=$(sqlite3 "file:$service_db?mode=ro" "SELECT total_fen FROM member_orders WHERE out_trade_no = '$paid'")
[ "$stored" = "1250" ] || payment_fail "deduction $paid is stored as '$stored' fen, not 1250"
[ "$(journal_state "$paid")" = done ] || payment_fail "the journal holds $paid as '$(journal_state "$paid")'"
answer_message card-deduction-notice
timeout 10 xdotool windowfocus --sync "$deduction" || true
xdotool key Escape
gone '^手动会员扣款$' || payment_fail "the deduction window did not close"
echo "1: the second member's code was looked up; $paid took 1250 fen off the second member's card"

# --- 2. the day's stored-value consumption (the first list type, today's date) and its export ---
timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus back"
click "${list_button[@]}"
wait_for 'curl -fsS "$base/admin/requests" | jq -e "[.[] | select(.method == \"vipbill\")] | length >= 1" >/dev/null' 100 ||
  payment_fail "no list request"
sleep 1
shot "$main" member-page-stored-value
export_base="$work/export/members"
mkdir -p "$work/export"
click "${export_button[@]}"
sleep 1
dialog=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$main" | tail -n1) || true
[ -n "$dialog" ] || payment_fail "no save dialog"
shot "$dialog" export-dialog
timeout 10 xdotool windowfocus --sync "$dialog" || true
xdotool key ctrl+a
xdotool type --delay 20 "$export_base"
xdotool key Return
workbook="$export_base.xlsx"
wait_for '[ -s "$workbook" ]' 100 || payment_fail "no workbook $workbook"
cp "$workbook" "$artifacts/members-export.xlsx"
sheet=$(unzip -p "$workbook" xl/worksheets/sheet1.xml; unzip -p "$workbook" xl/sharedStrings.xml 2>/dev/null || true)
for expected in "$paid" "12.5" "实收金额" "13900139000" "李四"; do
  grep -qF "$expected" <<<"$sheet" || payment_fail "the workbook's sheet lacks '$expected'"
done
unzip -p "$workbook" xl/workbook.xml | grep -q 'name="报表"' || payment_fail "the sheet is not named 报表"
sleep 1.5
# The main window steps down from always-on-top around the save dialog, which makes it anew.
main=$(window_named '^支付小插件\(') || payment_fail "the main window is gone after the export"
shot "$main" member-page-after-export
echo "2: $paid listed and exported to $workbook"

# --- 3. the reply delayed past the limit while the counterpart completes the deduction ---
open_deduction
look_up 13800138000
xdotool type --delay 40 '3.20'
admin fault '{"path":"/Zfmod/zfmod/getmember.php","kind":"delay","ms":45000,"count":1}'
touch "$work/before-print"
xdotool key Return
delayed=$(newest_cardpay 2)
[ "$(journal_state "$delayed")" = sent ] || payment_fail "$delayed was not journaled before its reply"
# A second tap and Enter while it is on the wire: the window takes neither.
click_in "$deduction" "${confirm_button[@]}"
xdotool key Return
sleep 1
[ "$(count_of cardpay)" = 2 ] || payment_fail "a second tap sent another deduction"
[ -z "$(message_window)" ] || payment_fail "a second tap was answered with a message"
shot "$deduction" card-deduction-under-way
# The silence limit (40 s) ends the request: its outcome is unknown.
answer_message deduction-state-unknown 500
[ "$(journal_state "$delayed")" != sent ] || payment_fail "the delayed deduction is not followed up"
wait_for '[ "$(journal_state "$delayed")" = done ]' 300 || payment_fail "the follow-up did not find $delayed ($(journal_state "$delayed"))"
answer_message deduction-found 100
# The main window's bring-to-front (every 5 s) has run meanwhile: the deduction window stays above it.
above "$deduction" || payment_fail "the deduction window fell under the main window"
payment_receipt_pdf '*QuickRep1*.pdf' before-print "receipt-$delayed.pdf" "reprinted deduction receipt"
payment_receipt_is_80mm || payment_fail "the reprinted receipt's page is $page_size, not 80 mm wide"
[ "$(stored_deductions "$delayed")" = 1 ] && [ "$(cardpays_of "$delayed")" = 1 ] ||
  payment_fail "the counterpart holds $(stored_deductions "$delayed") deductions of $delayed from $(cardpays_of "$delayed") requests"
echo "3: $delayed delayed past the limit, unknown, found in the member list, receipt $pdf"

# --- 4. killed (-9) while the deduction is on the wire ---
timeout 10 xdotool windowfocus --sync "$deduction" || payment_fail "the deduction window did not take the focus back"
click_in "$deduction" "${code_field[@]}"
look_up 13800138000
xdotool type --delay 40 '1.10'
admin fault '{"path":"/Zfmod/zfmod/getmember.php","kind":"delay","ms":15000,"count":1}'
xdotool key Return
killed=$(newest_cardpay 3)
[ "$(journal_state "$killed")" = sent ] || payment_fail "$killed was not journaled before its reply"
kill -9 "$tovan_pid" 2>/dev/null || true
wait "$tovan_pid" 2>/dev/null || true
sleep 15   # the counterpart completes it and writes its reply to a closed connection
payment_login
list=$(timeout 20 xdotool search --sync --onlyvisible --name '^以下订单状态未知' | head -n1) ||
  payment_fail "the login did not list the unsettled deduction"
sleep 0.8
screen_shot unsettled-deduction-listed
wait_for '[ "$(journal_state "$killed")" = done ]' 300 || payment_fail "the follow-up did not find $killed ($(journal_state "$killed"))"
payment_receipt_pdf '*QuickRep1*.pdf' before-print "receipt-$killed.pdf" "reprinted deduction receipt"
[ "$(stored_deductions "$killed")" = 1 ] && [ "$(cardpays_of "$killed")" = 1 ] ||
  payment_fail "the counterpart holds $(stored_deductions "$killed") deductions of $killed from $(cardpays_of "$killed") requests"
echo "4: $killed killed mid-request, listed at the next login, found, receipt $pdf"
echo "PASS: screenshots and receipts in $artifacts"

#!/usr/bin/env bash
# The payment journal and the dialogs on the real Tovan binary against the real counterpart:
#  1. bare X server: a payment whose reply the counterpart delays; Tovan is killed (-9) while it
#     waits. Started again, it lists the unsettled payment at login (above the main window, with
#     the keyboard), queries it by itself, prints the receipt when the counterpart says paid, and
#     its notice stays above the main window over the 5-second bring-to-front.
#  2. the same with an order the counterpart reports as not paid: the follow-up closes it there.
#  3. a connection reset during the payment's reply: the same follow-up, without a restart; a
#     silent service: the payment time-out's reminder stays on screen, then the same follow-up.
#  3c. a cash record (the first payment-type button) killed while its reply is delayed: at the
#     restart the login lists it, the follow-up finds it in the day's cash list and prints its
#     receipt; the counterpart holds it once.
#  4. under a window manager (openbox): the wait window opens above the main window and stays
#     there over the bring-to-front, and Escape changes nothing; the main window has no taskbar
#     entry.
#   journal_e2e.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

tovan=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../payment/payment_session.sh
. "$here/../payment/payment_session.sh"

command -v openbox >/dev/null || { echo "SKIP: openbox is not installed (scripts/install-deps.sh)"; exit 77; }

payment_e2e_begin

admin() { curl -fsS -X POST -H 'Content-Type: application/json' -d "${2:-{\}}" "$base/admin/$1" >/dev/null; }
journal_state() { sqlite3 "file:$home/payments.journal?mode=ro" "SELECT state FROM payments WHERE bill = '$1'" 2>/dev/null || true; }
order_state() { sqlite3 "file:$service_db?mode=ro" "SELECT state FROM orders WHERE bill = '$1'" 2>/dev/null || true; }
# The whole screen, dialogs included (import reads the root with what lies on it).
shot() { import -window root "$artifacts/$1.png" || payment_fail "no screenshot $1"; }

# Waits up to $2 tenths of a second for command $1 to succeed.
wait_for() {
  for _ in $(seq "$2"); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# The visible window titled like $1 other than the main window.
window_titled() { xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$main" | head -n1; }

# Answers every message dialog on screen with Enter (their one button), one after the other.
dismiss_messages() {
  local dialog
  for _ in $(seq 10); do
    sleep 0.5
    dialog=$(window_titled '^支付小插件\(') || true
    [ -n "$dialog" ] || return 0
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    wait_for "! xdotool search --onlyvisible --name '^支付小插件\\(' 2>/dev/null | grep -qx $dialog" 50 || true
  done
}

# The hexadecimal window ids of the input, in decimal as xdotool gives them, one a line.
window_ids() { grep -o '0x[0-9a-f]*' | while read -r id; do echo $((id)); done; }

# Whether window $1 lies above the main window: the window manager's stacking list when one runs,
# else the root's children (bottom to top).
above_main() {
  local order
  if [ -n "${wm:-}" ]; then
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | cut -d'#' -f2 | window_ids)
  else
    # xwininfo lists the top-most child first.
    order=$(xwininfo -root -children | grep -E '^ +0x' | window_ids | tac)
  fi
  local dialog_at main_at
  dialog_at=$(grep -nx "$1" <<<"$order" | cut -d: -f1 | head -n1)
  main_at=$(grep -nx "$main" <<<"$order" | cut -d: -f1 | head -n1)
  [ -n "$dialog_at" ] && [ -n "$main_at" ] && [ "$dialog_at" -gt "$main_at" ]
}

# The dialog $1 (named $2 in the screenshots) opened above the main window and has the keyboard;
# unless $3 is "opened", also after the main window's bring-to-front (every 5 s) has run.
dialog_stays_on_top() {
  local dialog=$1 name=$2
  sleep 0.5
  above_main "$dialog" || payment_fail "$name opened under the main window"
  if [ "${3:-}" != opened ]; then
    sleep 6
    above_main "$dialog" || payment_fail "$name fell under the main window after its bring-to-front"
  fi
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null || true)
  [ "$focus" = "$dialog" ] || payment_fail "$name does not have the keyboard (focus on $focus, not $dialog)"
  shot "$name"
}

restart_tovan() {
  kill -9 "$tovan_pid" 2>/dev/null || true
  wait "$tovan_pid" 2>/dev/null || true
  payment_login
  tovan_pid=${pids[-1]}
}

# --- 1. killed while the reply is delayed; paid ---
payment_start_display
payment_start_counterpart
payment_program_folder
payment_login
tovan_pid=${pids[-1]}
admin fault '{"path":"/Zfmod/zfmod/wxfkpay.php","kind":"delay","ms":15000,"count":1}'
payment_pay 12.30 134567890123456780
paid_bill=$bill
wait_for '[ "$(journal_state "$paid_bill")" = sent ]' 50 || payment_fail "the payment was not journaled before its reply"
# The list closes once its first follow-up (5 s after the login) settles the payment; that answer
# is held back, so the list is still up to be looked at when a loaded machine is slow to log in.
admin fault '{"path":"/Zfmod/zfmod/wxorderquery.php","kind":"delay","ms":10000,"count":1}'
restart_tovan
list=$(timeout 20 xdotool search --sync --onlyvisible --name '^以下订单状态未知' | head -n1) ||
  payment_fail "the login did not list the unsettled payment"
dialog_stays_on_top "$list" unsettled-list opened
wait_for '[ "$(journal_state "$paid_bill")" = paid ]' 300 || payment_fail "the follow-up did not find $paid_bill paid"
notice=""
wait_for 'notice=$(window_titled "^支付小插件\\("); [ -n "$notice" ]' 50 || payment_fail "no notice of the paid order"
dialog_stays_on_top "$notice" paid-notice
payment_receipt_pdf
payment_receipt_is_80mm || payment_fail "the reprinted receipt's page is $page_size, not 80 mm wide"
echo "1: $paid_bill followed up after kill -9, paid, receipt $pdf"

# --- 2. killed while the reply is delayed; the counterpart says not paid ---
admin clear-requests
admin fault '{"path":"/Zfmod/zfmod/wxfkpay.php","kind":"delay","ms":15000,"count":1}'
dismiss_messages   # the paid notice
payment_pay 5 134567890123456786   # waits for the password; NOTPAY on the second query
unpaid_bill=$bill
wait_for '[ "$(journal_state "$unpaid_bill")" = sent ]' 50 || payment_fail "the payment was not journaled"
restart_tovan
wait_for '[ "$(journal_state "$unpaid_bill")" = closed ]' 250 || payment_fail "the follow-up did not close $unpaid_bill"
[ "$(order_state "$unpaid_bill")" = CLOSED ] || payment_fail "the counterpart holds $unpaid_bill as $(order_state "$unpaid_bill")"
curl -fsS "$base/admin/requests" | jq -e --arg b "$unpaid_bill" '[.[] | select(.method == "wxclose" and .params.bill == $b)] | length == 1' \
  >/dev/null || payment_fail "no close request of $unpaid_bill reached the counterpart"
shot not-paid-closed
echo "2: $unpaid_bill followed up after kill -9, not paid, closed on the counterpart"

# --- 3. a reset during the reply, no restart ---
dismiss_messages   # the notice of the closed order
admin clear-requests
admin fault '{"path":"/Zfmod/zfmod/wxfkpay.php","kind":"reset_during_body","count":0}'
payment_pay 8 134567890123456781
reset_bill=$bill
touch "$work/before-print"
wait_for '[ -n "$(window_titled "^支付小插件\\(")" ]' 100 || payment_fail "no message after the reset"
shot reset-message
admin clear-faults
dismiss_messages   # "支付过程被断开,请确认订单是否已支付！", then "订单 … 状态未知，正在自动查询"
[ "$(journal_state "$reset_bill")" != sent ] || payment_fail "the cut payment is not followed up"
wait_for '[ "$(journal_state "$reset_bill")" = paid ]' 200 || payment_fail "the follow-up did not find $reset_bill paid"
payment_receipt_pdf
shot reset-followed-up
echo "3: $reset_bill cut during its reply, followed up without a restart, receipt $pdf"

# --- 3b. a silent service: the payment time-out's reminder, which stays, then the follow-up ---
dismiss_messages
admin clear-requests
admin fault '{"path":"/Zfmod/zfmod/wxfkpay.php","kind":"delay","ms":45000,"count":1}'
payment_pay 6 134567890123456782
silent_bill=$bill
reminder=""
wait_for 'reminder=$(window_titled "^支付小插件\\("); [ -n "$reminder" ]' 400 || payment_fail "no reminder after the payment time-out"
sleep 3
xdotool search --onlyvisible --name '^支付小插件\(' | grep -qx "$reminder" || payment_fail "the reminder did not stay"
shot payment-reminder
dismiss_messages   # the reminder, then "订单 … 状态未知，正在自动查询"
wait_for '[ "$(journal_state "$silent_bill")" = paid ]' 200 || payment_fail "the follow-up did not find $silent_bill paid"
echo "3b: $silent_bill timed out with the reminder, followed up, paid"

# --- 3c. a cash record killed while its reply is delayed ---
dismiss_messages
touch "$home/xj.kvx"   # the custom payment types: 现金 on the first button, with a receipt
restart_tovan
admin clear-requests
admin fault '{"path":"/Zfmod/zfmod/fkfspay.php","kind":"delay","ms":15000,"count":1}'
timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus"
sleep 0.3
xdotool type --delay 40 9
xdotool mousemove --window "$main" 90 615 click 1   # 现金 (spd_fkfs1)
cash_bill=""
wait_for 'cash_bill=$(curl -fsS "$base/admin/requests" | jq -r "[.[] | select(.method == \"fkfspay\")][0].params.bill // empty"); [ -n "$cash_bill" ]' 100 ||
  payment_fail "no cash record reached the counterpart"
wait_for '[ "$(journal_state "$cash_bill")" = sent ]' 50 || payment_fail "the cash record was not journaled before its reply"
touch "$work/before-print"
restart_tovan
wait_for '[ "$(journal_state "$cash_bill")" = done ]' 300 || payment_fail "the follow-up did not find $cash_bill ($(journal_state "$cash_bill"))"
[ "$(sqlite3 "file:$service_db?mode=ro" "SELECT COUNT(*) FROM orders WHERE bill = '$cash_bill'")" = 1 ] ||
  payment_fail "the counterpart does not hold $cash_bill once"
payment_receipt_pdf '*QuickRep1*.pdf' before-print "cash-receipt-$cash_bill.pdf" "cash receipt after the follow-up"
rm -f "$home/xj.kvx"
shot cash-followed-up
echo "3c: cash record $cash_bill followed up after kill -9, found in the day's list, receipt $pdf"

# --- 4. a window manager: the wait window above the main window ---
openbox --sm-disable >"$work/openbox.out" 2>&1 &
pids+=($!)
wm=openbox
wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && xprop -root _NET_CLIENT_LIST_STACKING | grep -q 0x' 100 ||
  payment_fail "openbox did not start"
dismiss_messages
admin clear-requests
payment_pay 3 134567890123456787   # waits until closed
wait_for 'wait_window=$(xdotool search --onlyvisible --class Tovan 2>/dev/null | while read -r w; do
  [ "$(xwininfo -id "$w" | awk "/Width:/ { print \$2 }")" = 305 ] && echo "$w"; done | head -n1); [ -n "$wait_window" ]' 100 ||
  payment_fail "the wait window did not show"
dialog_stays_on_top "$wait_window" wait-window-openbox
waiting_bill=$bill
xdotool key Escape
sleep 1
xdotool search --onlyvisible --class Tovan | grep -qx "$wait_window" || payment_fail "Escape hid the wait window"
[ "$(journal_state "$waiting_bill")" = waiting ] || payment_fail "Escape changed the wait: $(journal_state "$waiting_bill")"
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
  payment_fail "the main window has a taskbar entry: $(xprop -id "$main" _NET_WM_STATE)"
echo "PASS: journal follow-ups after kill -9 (paid, not paid) and a reset; dialogs above the main window with and without a window manager; screenshots in $artifacts"

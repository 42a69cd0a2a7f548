#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own, printing on
# the CUPS PDF queue: the demo cashier pays 12.30 with a WeChat code, opens the transactions page,
# lists today's WeChat orders, selects the new one and refunds it with the demo refund password.
# The counterpart then holds the refund, the order is refunded, and the refund receipt arrived as
# a PDF with the 80 mm page. A second order's refund reply is cut by the counterpart after it made
# the refund: the dialog says the state is unknown, the follow-up finds the order refunded and the
# receipt arrives as a reprint; the counterpart holds one refund of it.
#   refund_e2e.sh TOVAN COUNTERPART REFUND_PASSWORD_TOOL SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

tovan=$1
counterpart=$2
password_tool=$3
root=$4
artifacts=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../payment/payment_session.sh
. "$here/../payment/payment_session.sh"

refund_password=8866
bar=70   # the main window's navigation bar; pages start below it

payment_e2e_begin

shot() { xwd -root -silent | convert xwd:- "$artifacts/$1.png" || payment_fail "no screenshot $1"; }

# A click at a point of the main window (its own coordinates).
click_main() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep 0.3
}

# Waits until the counterpart has received a request of the method; its count afterwards.
wait_for_method() {
  local method=$1 want=$2 count=0
  for _ in $(seq 100); do
    count=$(curl -fsS "$base/admin/requests" | jq --arg m "$method" '[.[] | select(.method == $m)] | length') || count=0
    [ "$count" -ge "$want" ] && return 0
    sleep 0.1
  done
  payment_fail "the counterpart received $count $method requests, not $want"
}

sql() { sqlite3 "file:$service_db?mode=ro" "$1"; }

payment_start_display
payment_start_counterpart
payment_program_folder
printf '%s\n' "$refund_password" | "$password_tool" "$home" || payment_fail "the refund password was not written"
payment_login
payment_pay 12.30 134567890123456780
payment_screenshots
[ "$(payment_stored_order)" = "1230|SUCCESS" ] || payment_fail "order $bill was not paid"
payment_receipt_pdf

admin() { curl -fsS -X POST -H 'Content-Type: application/json' -d "${2:-{\}}" "$base/admin/$1" >/dev/null; }
journal_sql() { sqlite3 "file:$home/payments.journal?mode=ro" "$1" 2>/dev/null || true; }

# Presses Enter on every message dialog on screen (they carry the main window's title), one by one.
dismiss_messages() {
  local dialog
  for _ in $(seq 10); do
    sleep 0.5
    dialog=$(xdotool search --onlyvisible --name '^支付小插件\(' 2>/dev/null | grep -vx "$main" | head -n1) || true
    [ -n "$dialog" ] || return 0
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    sleep 0.3
  done
}

# Selects the list row of `bill`, presses 退款, types the password and confirms in the dialog.
refund_selected() {
  local row
  row=$(list_row "$bill")
  echo "== selecting row $row ($bill) and refunding it"
  click_main 167 $((252 + (row - 1) * 17))
  touch "$work/before-refund"
  click_main 869 182     # 退款
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '^请输入退款密码:$' | head -n1) ||
    payment_fail "the refund password was not asked for"
  timeout 10 xdotool windowfocus --sync "$box" || payment_fail "the password box did not take the focus"
  xdotool type --delay 30 "$refund_password"
  xdotool key Return
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^订单退款$' | head -n1) ||
    payment_fail "the refund dialog did not open"
  sleep 0.3
  xwd -silent -id "$dialog" | convert xwd:- "$artifacts/refund-dialog-$1.png" || payment_fail "no screenshot of the dialog"
  xdotool mousemove --window "$dialog" 108 248 click 1   # 确定退款
}

# The list's row of an order: the list is sorted by time, payments and refunds alike.
list_row() {
  local today
  today=$(date +%Y%m%d)
  sql "SELECT 1 + (SELECT COUNT(*) FROM orders WHERE way = 'wx' AND state IN ('SUCCESS','REFUND')
         AND substr(time_end, 1, 8) = '$today' AND time_end < (SELECT time_end FROM orders WHERE bill = '$1'))
       + (SELECT COUNT(*) FROM refunds r JOIN orders o ON o.bill = r.bill WHERE o.way = 'wx'
         AND substr(r.time_end, 1, 8) = '$today' AND r.time_end < (SELECT time_end FROM orders WHERE bill = '$1'))"
}

list_wechat() {
  # Activating the main window sets the payment type back to its first entry, so the window is
  # activated first (a click on its status bar).
  click_main 700 665
  click_main 163 185     # 支付类型: 微信
  click_main 489 182     # 查询
  wait_for_method zfmodbill "$1"
  sleep 0.5
}

echo "== the transactions page: today's WeChat orders"
click_main 400 $((bar / 2))
list_wechat 1
shot transactions-list
refund_selected first
wait_for_method wxrefund 1

requests=$(curl -fsS "$base/admin/requests") || payment_fail "no request log"
jq -e --arg bill "$bill" '[.[] | select(.method == "wxrefund" and .params.bill == $bill and .params.total == "1230"
                                        and .params.refund == "1230" and .signatureValid)] | length == 1' \
  <<<"$requests" >/dev/null || payment_fail "not one signed refund of $bill for 1230 fen: $requests"
state=""
for _ in $(seq 50); do
  state=$(sql "SELECT state || '|' || (SELECT COUNT(*) FROM refunds WHERE bill = '$bill') FROM orders WHERE bill = '$bill'")
  [ "$state" = "REFUND|1" ] && break
  sleep 0.1
done
[ "$state" = "REFUND|1" ] || payment_fail "the counterpart holds $bill as '$state', not refunded once"

# The refund receipt on the queue: the job is named after the 80 mm refund layout.
payment_receipt_pdf '*QuickRep_TK1*.pdf' before-refund "refund-receipt-$bill.pdf" "refund receipt"
payment_receipt_is_80mm || payment_fail "the refund receipt's page is $page_size, not 80 mm wide"
pdftoppm -png -r 100 -singlefile "$artifacts/refund-receipt-$bill.pdf" "$artifacts/refund-receipt" ||
  payment_fail "the refund receipt does not render"

echo "== the list again: the order shows refunded"
sleep 1.5   # the success notice closes itself after a second
list_wechat 2
shot transactions-after-refund
first=$bill

echo "== a second order whose refund reply the counterpart cuts after refunding it"
dismiss_messages
admin clear-requests
click_main 285 $((bar / 2))   # 收银台
payment_pay 5 134567890123456780
[ "$(payment_stored_order)" = "500|SUCCESS" ] || payment_fail "order $bill was not paid"
dismiss_messages
click_main 400 $((bar / 2))   # 交易统计
list_wechat 1
admin fault '{"path":"/Zfmod/zfmod/wxrefund.php","kind":"reset_during_body","count":1}'
refund_selected reset
wait_for_method wxrefund 1
# The dialog says the transport error and that the refund's state is unknown; the follow-up
# (5 s later) finds the order refunded and prints the refund receipt as a reprint.
dismiss_messages
shot refund-unknown
payment_receipt_pdf '*QuickRep_TK1*.pdf' before-refund "refund-receipt-$bill.pdf" "refund receipt after the follow-up"
state=""
for _ in $(seq 100); do
  state=$(journal_sql "SELECT state FROM payments WHERE kind = 'refund' AND subject = '$bill'")
  [ "$state" = done ] && break
  sleep 0.1
done
[ "$state" = done ] || payment_fail "the journal holds the refund of $bill as '$state', not done"
[ "$(sql "SELECT COUNT(*) FROM refunds WHERE bill = '$bill'")" = 1 ] || payment_fail "not one refund of $bill at the counterpart"
requests=$(curl -fsS "$base/admin/requests") || payment_fail "no request log"
jq -e --arg bill "$bill" '[.[] | select(.method == "wxrefund" and .params.bill == $bill)] | length == 1' <<<"$requests" \
  >/dev/null || payment_fail "the refund of $bill was sent more than once"
jq -e --arg bill "$bill" '[.[] | select(.method == "wxorderquery" and .params.bill == $bill)] | length >= 1' <<<"$requests" \
  >/dev/null || payment_fail "the follow-up never queried $bill"
pdftoppm -png -r 100 -singlefile "$artifacts/refund-receipt-$bill.pdf" "$artifacts/refund-receipt-reprint" ||
  payment_fail "the reprinted refund receipt does not render"
echo "PASS: $first refunded (1230 fen) at the counterpart; $bill refunded once with its reply cut, found by the follow-up, receipt $artifacts/refund-receipt-$bill.pdf; screenshots in $artifacts"

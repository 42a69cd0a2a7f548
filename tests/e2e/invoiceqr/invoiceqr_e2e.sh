#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own, with the demo
# folder's settings (invoice QR on, invoicing password kp2026): the demo cashier keys 16.80 and
# presses 收银, gives the invoicing password, and the cash collection's invoice QR prompt shows.
# Its 开票 registers the order at the invoice service, and the ticket arrives on the CUPS PDF
# queue as a job named after the order, 80 mm wide, with a QR code whose link the service reads
# back as that order.
#   invoiceqr_e2e.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

tovan=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../payment/payment_session.sh
. "$here/../payment/payment_session.sh"

payment_e2e_begin

shot() { xwd -silent -id "$1" | convert xwd:- "$artifacts/$2.png" || payment_fail "no screenshot $2"; }

# Places in the main window (the pages start below the 70 pixel bar) and in the prompt.
invoice_button=(512 272)
prompt_issue_button=(145 157)

payment_start_display
payment_start_counterpart
payment_program_folder
payment_login

timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus"
sleep 0.3   # the first paint of the cashier page, so the amount field has the keyboard
xdotool type --delay 40 '16.80'
xdotool mousemove --window "$main" "${invoice_button[@]}" click 1
password=$(timeout 10 xdotool search --sync --onlyvisible --name '^请输入开票密码:$' | head -n1) ||
  payment_fail "the invoicing password prompt did not show"
timeout 10 xdotool windowfocus --sync "$password" || payment_fail "the password prompt did not take the focus"
xdotool type --delay 30 'kp2026'
xdotool key Return

prompt=$(timeout 20 xdotool search --sync --onlyvisible --name '^开票$' | head -n1) ||
  payment_fail "the invoice QR prompt did not show"
sleep 0.3
shot "$prompt" invoice-prompt
requests=$(curl -fsS "$base/admin/requests") || payment_fail "no request log"
bill=$(jq -r '[.[] | select(.method == "fkfspay")][0].params.bill // empty' <<<"$requests")
[ -n "$bill" ] || payment_fail "no cash collection reached the counterpart: $requests"
row=$(sqlite3 "file:$service_db?mode=ro" "SELECT total_fen || '|' || fkid FROM orders WHERE bill = '$bill'")
[ "$row" = "1680|1" ] || payment_fail "order $bill is stored as '$row', not 1680 fen in cash"

touch "$work/before-ticket"
xdotool mousemove --window "$prompt" "${prompt_issue_button[@]}" click 1

payment_receipt_pdf "*$bill*.pdf" before-ticket "ticket-$bill.pdf" "invoice QR ticket"
payment_receipt_is_80mm || payment_fail "the ticket's page is $page_size, not 80 mm wide"

state=$(sqlite3 "file:$service_db?mode=ro" "SELECT rsta || '|' || fkfs || '|' || amount_fen FROM invoices WHERE ddh = '$bill'")
[ "$state" = "-1|现金|1680" ] || payment_fail "the registration of $bill is stored as '$state'"

pdftoppm -r 300 -png -singlefile "$pdf" "$artifacts/ticket"
link=$(zbarimg --raw -q "$artifacts/ticket.png") || payment_fail "no QR code on the ticket"
case $link in
  "$base/invoice/fp/gotoFP.php?rsg="*) ;;
  *) payment_fail "the ticket's QR holds '$link'" ;;
esac
page=$(curl -fsS "$link") || payment_fail "the invoice page of the QR did not answer"
grep -q "订单号: $bill" <<<"$page" || payment_fail "the QR's link does not name $bill: $page"
state=$(sqlite3 "file:$service_db?mode=ro" "SELECT rsta FROM invoices WHERE ddh = '$bill'")
[ "$state" = "0" ] || payment_fail "the scanned ticket of $bill is in state '$state'"
echo "PASS: cash order $bill registered and its invoice QR ticket printed ($pdf, $page_size); the QR opens its invoice page"

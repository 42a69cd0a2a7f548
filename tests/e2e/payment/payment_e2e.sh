#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own, printing on
# the CUPS PDF queue that its setup.ini names: the demo cashier logs in, keys 12.30, scans a
# WeChat code that pays at once and presses Enter. The counterpart then holds the order with
# 1230 fen, paid, and the receipt arrived as a PDF with the 80 mm page.
#   payment_e2e.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

tovan=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=payment_session.sh
. "$here/payment_session.sh"

payment_e2e_begin

payment_start_display
payment_start_counterpart
payment_program_folder
payment_login
payment_pay 12.30 134567890123456780
payment_screenshots

order=$(payment_stored_order)
[ "$order" = "1230|SUCCESS" ] || payment_fail "order $bill is stored as '$order', not 1230 fen paid"
requests=$(curl -fsS "$base/admin/requests") || payment_fail "no request log"
jq -e --arg bill "$bill" '[.[] | select(.method == "wxfkpay" and .params.bill == $bill)] | length == 1' \
  <<<"$requests" >/dev/null || payment_fail "not one payment request for $bill: $requests"
jq -e '[.[] | select(.method == "wxfkpay")][0].signatureValid' <<<"$requests" >/dev/null ||
  payment_fail "the payment's signature was refused: $requests"

payment_receipt_pdf
payment_receipt_is_80mm || payment_fail "the receipt's page is $page_size, not 80 mm wide"
echo "PASS: order $bill stored with 1230 fen; receipt $pdf ($page_size); screenshots in $artifacts"

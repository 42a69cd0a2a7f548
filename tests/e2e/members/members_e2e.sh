#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own: the demo
# cashier logs in and opens the member page, takes 12.50 off member 13800138000's card through
# 手工扣款, lists the day's stored-value consumption (the deduction is in it) and exports the list
# through 存盘 into a workbook, whose sheet then holds the deduction's order number and amount.
#   members_e2e.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

tovan=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../payment/payment_session.sh
. "$here/../payment/payment_session.sh"

mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.xlsx
begin_run

shot() { xwd -silent -id "$1" | convert xwd:- "$artifacts/$2.png" || payment_fail "no screenshot $2"; }

# Places in the main window (the pages start below the 70 pixel bar).
member_entry=(515 36)
list_button=(50 167)
export_button=(220 167)
deduction_button=(645 167)

click() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

# The visible window whose name matches, once it shows.
window_named() { timeout "${2:-10}" xdotool search --sync --onlyvisible --name "$1" | head -n1; }

# Waits until no visible window matches the name.
gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# The member exchange requests of one method that reached the counterpart.
member_requests() {
  curl -fsS "$base/admin/requests" | jq -c --arg m "$1" '[.[] | select(.path == "/Zfmod/zfmod/getmember.php" and .method == $m)]'
}

payment_start_display
payment_start_counterpart
payment_program_folder
payment_login

timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus"
sleep 0.3
click "${member_entry[@]}"
sleep 0.5
shot "$main" member-page

# The card deduction: look the member up by phone, key the amount, confirm.
click "${deduction_button[@]}"
deduction=$(window_named '^手动会员扣款$') || payment_fail "the card deduction window did not open"
timeout 10 xdotool windowfocus --sync "$deduction" || payment_fail "the deduction window did not take the focus"
xdotool type --delay 30 '13800138000'
xdotool key Return
for _ in $(seq 100); do
  [ "$(member_requests info | jq length)" -ge 1 ] && break
  sleep 0.1
done
sleep 0.5
shot "$deduction" card-deduction-member
xdotool type --delay 40 '12.50'
xdotool key Return
paid=""
for _ in $(seq 150); do
  paid=$(member_requests cardpay | jq -r '.[0].params.out_trade_no // empty') || true
  [ -n "$paid" ] && break
  sleep 0.1
done
[ -n "$paid" ] || payment_fail "no card deduction reached the counterpart"
stored=$(sqlite3 "file:$service_db?mode=ro" "SELECT total_fen FROM member_orders WHERE out_trade_no = '$paid'")
[ "$stored" = "1250" ] || payment_fail "deduction $paid is stored as '$stored' fen, not 1250"
# The success notice has one button; Enter closes it, Escape the deduction window.
notice=""
for _ in $(seq 100); do
  notice=$(xdotool search --onlyvisible --name '^支付小插件\(' 2>/dev/null | grep -vx "$main" | head -n1) || true
  [ -n "$notice" ] && break
  sleep 0.1
done
[ -n "$notice" ] || payment_fail "no notice after the deduction"
sleep 0.8   # let the notice paint first
shot "$notice" card-deduction-notice
timeout 10 xdotool windowfocus --sync "$notice" || true
xdotool key Return
sleep 0.3
timeout 10 xdotool windowfocus --sync "$deduction" || true
xdotool key Escape
gone '^手动会员扣款$' || payment_fail "the deduction window did not close"

# The day's stored-value consumption (the first list type, today's date).
timeout 10 xdotool windowfocus --sync "$main" || payment_fail "the main window did not take the focus back"
click "${list_button[@]}"
for _ in $(seq 100); do
  curl -fsS "$base/admin/requests" | jq -e '[.[] | select(.method == "vipbill")] | length >= 1' >/dev/null && break
  sleep 0.1
done
sleep 1
shot "$main" member-page-stored-value

# The export: the save dialog takes a path typed into its name field.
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
for _ in $(seq 100); do
  [ -s "$workbook" ] && break
  sleep 0.1
done
[ -s "$workbook" ] || payment_fail "no workbook $workbook"
cp "$workbook" "$artifacts/members-export.xlsx"
sheet=$(unzip -p "$workbook" xl/worksheets/sheet1.xml; unzip -p "$workbook" xl/sharedStrings.xml 2>/dev/null || true)
for expected in "$paid" "12.5" "实收金额" "13800138000" "张三"; do
  grep -qF "$expected" <<<"$sheet" || payment_fail "the workbook's sheet lacks '$expected'"
done
unzip -p "$workbook" xl/workbook.xml | grep -q 'name="报表"' || payment_fail "the sheet is not named 报表"
sleep 1.5
# The main window steps down from always-on-top around the save dialog, which makes it anew.
main=$(window_named '^支付小插件\(') || payment_fail "the main window is gone after the export"
shot "$main" member-page-after-export
echo "PASS: deduction $paid of 1250 fen listed and exported to $workbook; screenshots in $artifacts"

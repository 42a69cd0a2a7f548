#!/usr/bin/env bash
# The real Tovan binary against the real counterpart binary on a display of its own, read by a
# screen reader's means: a private session bus, the accessibility bus beside it, and pyatspi
# driving the transactions page's 统计 and 图表 and reading the statistics list and the chart.
#   grid_atspi.sh TOVAN COUNTERPART SOURCE_ROOT ARTIFACT_FOLDER
set -euo pipefail

# A session bus of this run alone; the accessibility bus is found through it.
if [ -z "${TOVAN_ATSPI_BUS:-}" ]; then
  exec dbus-run-session -- env TOVAN_ATSPI_BUS=1 "$0" "$@"
fi

tovan=$1
counterpart=$2
root=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/payment/payment_session.sh
. "$root/tests/e2e/payment/payment_session.sh"

mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.json
begin_run

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y-bus.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  busctl --user status org.a11y.Bus >/dev/null 2>&1 && break
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
  payment_fail "the accessibility bus did not start: $(cat "$work/a11y-bus.out")"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
payment_start_display
payment_start_counterpart
payment_program_folder
payment_login

if ! timeout 60 /usr/bin/python3 "$here/read_accessible_statistics.py" Tovan >"$artifacts/read.json" 2>"$work/reader.err"; then
  xwd -silent -id "$main" | convert xwd:- "$artifacts/statistics-chart.png" 2>/dev/null || true
  payment_fail "$(cat "$work/reader.err")"
fi
xwd -silent -id "$main" | convert xwd:- "$artifacts/statistics-chart.png" || payment_fail "no screenshot of the chart"

# Today's cash order of the demo data: one order of 10 yuan, then the total row.
read_back=$(cat "$artifacts/read.json")
today=$(date +%F)
jq -e --arg today "$today" '
  .rows[0][1] == $today and .rows[0][4] == "1" and .rows[0][6] == "10" and (.rows[1][1] | contains("合计"))
  and .nColumns == 7 and .nRows == 2 and .selectedRows == [0]
  and .chart.name == "统计图表"
  and (.chart.description | contains("按日") and contains("金额 10元，笔数 1"))' <<<"$read_back" >/dev/null ||
  payment_fail "what the screen reader read: $read_back"
echo "PASS: $read_back"

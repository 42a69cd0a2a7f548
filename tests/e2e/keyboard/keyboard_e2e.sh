#!/usr/bin/env bash
# The real keyboard types into another program's text field under its own Xvfb display:
# the field has the focus, keys of the keyboard window are clicked with xdotool, and the
# field receives the text while keeping the focus.
#   keyboard_e2e.sh KEYBOARD TARGET ARTIFACT_FOLDER
set -euo pipefail
# shellcheck source=../run_support.sh
. "$(dirname "${BASH_SOURCE[0]}")/../run_support.sh"

keyboard=$1
target=$2
artifacts=$3
mkdir -p "$artifacts"
begin_run

fail() {
  echo "FAIL: $*" >&2
  echo "--- target output" >&2
  cat "$work/target.out" >&2 || true
  echo "--- keyboard output" >&2
  cat "$work/keyboard.out" >&2 || true
  exit 1
}

# Our own display: Xvfb picks a free number and writes it to the descriptor.
start_own_display "$work" 1024x768 || fail "Xvfb did not start: $(cat "$work/xvfb.err")"

# Per-test runtime folder (the one-instance lock) and machine-wide settings (the placement).
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_DIRS="$work/xdg"
mkdir -p "$XDG_CONFIG_DIRS/Morlak"
printf '[Navigator]\nKeyboardXPos=100\nKeyboardYPos=50\n' >"$XDG_CONFIG_DIRS/Morlak/Velbrin4.0.conf"
unset QT_QPA_PLATFORM

"$target" >"$work/target.out" 2>&1 &
pids+=($!)
target_window=$(timeout 20 xdotool search --sync --onlyvisible --name '^keyboard-e2e-target$' | head -n1) ||
  fail "target window did not show"
timeout 10 xdotool windowfocus --sync "$target_window" || fail "target did not take the focus"

"$keyboard" 1234 >"$work/keyboard.out" 2>&1 &
keyboard_pid=$!
pids+=($keyboard_pid)
keyboard_window=$(timeout 20 xdotool search --sync --onlyvisible --class '^ClavioClass4\.0$' | head -n1) ||
  fail "keyboard window did not show"

[ "$(xdotool getwindowname "$keyboard_window")" = "屏幕软键盘 4.1" ] || fail "keyboard title"
eval "$(xdotool getwindowgeometry --shell "$keyboard_window")"
# 100 and 50 pixels from the right and bottom edges of the 1024 × 768 display.
[ "$X,$Y,$WIDTH,$HEIGHT" = "415,485,509,233" ] || fail "keyboard placed at $X,$Y size ${WIDTH}x$HEIGHT"

# Key centres from the keyboard's dialog layout (left, top, width in dialog units; 1.5 px each).
declare -A keys=(
  [shift]="2 80 35" [caps]="2 54 41" [H]="172 54 25" [E]="87 28 25" [L]="247 54 25" [O]="237 28 25" [P]="262 28 25"
  [comma]="212 80 25" [space]="103 106 122" [W]="62 28 25" [R]="112 28 25" [D]="95 54 25"
  [1]="2 2 25" [2]="27 2 25" [3]="52 2 25" [http]="303 106 35"
)
point() {
  local left top width
  read -r left top width <<<"${keys[$1]}"
  echo "$((X + (left * 6 + 2) / 4 + (width * 6 + 2) / 8)) $((Y + (top * 12 + 4) / 8 + 19))"
}
touch_key() { xdotool mousemove $(point "$1") click 1; }

# Shift held on the real keyboard gives the capital and is let go after it.
xdotool keydown Shift_L
touch_key H
touch_key E
xdotool keyup Shift_L
xdotool mousemove $(point L) click --repeat 2 --delay 60 1   # a double click types twice
# Pressed on O, released over P: still O.
xdotool mousemove $(point O) mousedown 1 mousemove $(point P) mouseup 1
# The Caps key turns the system's Caps Lock on and off; the latched Shift stays on for "!"
# and is left on at the end, so the picture shows a latched face.
for key in comma space caps W caps O R L D shift 1 shift space 1 2 3 space http shift; do touch_key "$key"; done

expected="Hello, World! 123 http://www."
for _ in $(seq 150); do
  [ "$(grep '^text:' "$work/target.out" | tail -n1)" = "text:$expected" ] && break
  sleep 0.1
done
[ "$(grep '^text:' "$work/target.out" | tail -n1)" = "text:$expected" ] ||
  fail "field holds '$(grep '^text:' "$work/target.out" | tail -n1)'"

[ "$(xdotool getwindowfocus)" = "$target_window" ] || fail "the target lost the focus"
if grep '^focus:' "$work/target.out" | grep -qv '^focus:keyboard-e2e-target$'; then
  fail "the target's window lost the focus on the way"
fi

# A second keyboard ends at once and silently; the first stays the only one.
second_status=0
timeout 10 "$keyboard" >"$work/second.out" 2>&1 || second_status=$?
[ "$second_status" -eq 0 ] || fail "second start ended with $second_status"
[ ! -s "$work/second.out" ] || fail "second start printed: $(cat "$work/second.out")"
[ "$(xdotool search --onlyvisible --class '^ClavioClass4\.0$' | wc -l)" -eq 1 ] || fail "more than one keyboard"
kill -0 "$keyboard_pid" || fail "the first keyboard ended"

# Focus forced onto the keyboard goes straight back to the target.
xdotool windowfocus "$keyboard_window"
for _ in $(seq 50); do
  [ "$(xdotool getwindowfocus)" = "$target_window" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus)" = "$target_window" ] || fail "the keyboard kept the focus it was given"

import -window "$keyboard_window" "$artifacts/keyboard.png"
echo "PASS: typed '$expected'; screenshot $artifacts/keyboard.png"

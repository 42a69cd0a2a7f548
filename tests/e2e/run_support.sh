# Sourced by the end-to-end runs and the demo.
#
#   begin_run                     a work folder of this run ($work) and the list of what it starts
#                                 ($pids); on exit, and on TERM or INT (a time-out of the test run),
#                                 everything in $pids ends and $work is removed
#   start_own_display WORK SIZE   a virtual display of its own (SIZE like 1024x768), so runs in
#                                 parallel never meet: Xvfb picks a free display number, its process
#                                 joins $pids, DISPLAY is set and the offscreen platform unset;
#                                 returns 1 when Xvfb did not start (its errors in WORK/xvfb.err)

end_run() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

begin_run() {
  work=$(mktemp -d)
  pids=()
  trap end_run EXIT
  trap 'exit 1' TERM INT
}

start_own_display() {
  local work=$1 size=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  unset QT_QPA_PLATFORM
}

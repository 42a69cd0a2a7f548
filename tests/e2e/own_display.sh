# Sourced by the end-to-end runs: a virtual display of their own, so runs in parallel never meet.
#   start_own_display WORK SIZE   (SIZE like 1024x768)
# Xvfb picks a free display number; its process id joins the caller's `pids`; DISPLAY is set and
# the offscreen platform unset. Returns 1 when Xvfb did not start (its errors in WORK/xvfb.err).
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

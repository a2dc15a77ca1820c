# Sourced by the tests that use toks.exe as a guitarist would: an X server of
# the test's own on a display no other server has, with a window manager,
# and a way to wait for a window. The test ends what it started with
# end_x_session (the Wine server and its other programs belong to the whole
# test run).
#
#   start_x_session WORK_FOLDER    sets DISPLAY; Xvfb and openbox run
#   window_named REGEX             the first visible window whose title matches,
#                                  within a minute
#   end_x_session                  stops openbox and Xvfb

x_server_pid=""
window_manager_pid=""

start_x_session() {
  local display_file=$1/display
  # Xvfb picks a free display and says which. -noreset: a client starting
  # while the server resets could not connect.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$display_file" \
    >/dev/null 2>&1 &
  x_server_pid=$!
  for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(cat "$display_file")"
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  window_manager_pid=$!
  # Until the window manager has taken the screen, and a second more: Wine's
  # desktop, made with the first window, found no display when the first
  # program came sooner ("no driver could be loaded"), and kept none for
  # the rest of the run.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  sleep 1
}

window_named() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] &&
      { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

end_x_session() {
  for pid in $window_manager_pid $x_server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

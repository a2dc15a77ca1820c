#!/usr/bin/env bash
# A Windows machine without any sound output: toks.exe under Wine with no
# sound server to reach. A riff is generated and played by double-click,
# again and again; the first play says once that there is no audio output,
# and after every play the window still answers (Ctrl+C copies the line).
# FluidSynth's WaveOut driver, tried last, could wait for ever while
# cleaning up after a device that did not open, and the window froze with
# it within four plays.
#
#   no_output_test.sh TOKS_EXE [PLAYS]    (20 plays)
set -euo pipefail
toks=$1
plays=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# No sound server: the client is pointed at a socket that does not exist and
# may not start a server of its own.
export PULSE_SERVER=unix:/nonexistent/toks-no-server
export PULSE_CLIENTCONFIG=$here/../audio/no-autospawn.conf

fail() {
  echo "no_output_test: $*" >&2
  if [ -s "${work:-}/toks.log" ]; then
    echo "no_output_test: toks.exe said:" >&2
    cat "$work/toks.log" >&2
  fi
  exit 1
}
# shellcheck source=x-session.sh
source "$here/x-session.sh"
for tool in Xvfb openbox xdotool xclip; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps --windows"
done

work=$(mktemp -d)
toks_pid=""
cleanup() {
  if [ -n "$toks_pid" ]; then
    kill "$toks_pid" 2>/dev/null || true
    wait "$toks_pid" 2>/dev/null || true
  fi
  end_x_session
  rm -rf "$work"
}
trap cleanup EXIT
start_x_session "$work" || fail "no X server"

wine "$toks" >"$work/toks.log" 2>&1 &
toks_pid=$!
main=$(window_named '^ТОКС \(ver1\.00\) - Генератор') || fail "the Main window did not show"
xdotool windowactivate --sync "$main"

# One riff: the count field, 1, Enter; its line selected.
xdotool mousemove --window "$main" 90 66 click --repeat 3 1
xdotool key ctrl+a
xdotool type 1
xdotool key Return
sleep 2
xdotool mousemove --window "$main" 300 50 click 1

# The window answers when Ctrl+C puts the line on the clipboard, within
# ten seconds.
answers() {
  echo -n none | xclip -selection clipboard
  xdotool key ctrl+c
  for _ in $(seq 1 100); do
    [[ $(xclip -o -selection clipboard 2>/dev/null || true) == Riff1:* ]] && return 0
    sleep 0.1
  done
  return 1
}
# The message box, captioned with the program's name, if one shows within
# SECONDS.
message_box() {
  local seconds=$1 id
  for _ in $(seq 1 $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name '^Toks$' 2>/dev/null | head -1) && [ -n "$id" ] &&
      { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

answers || fail "the window does not answer before any play"
told=0
for play in $(seq 1 "$plays"); do
  xdotool mousemove --window "$main" 300 50 click --repeat 2 --delay 80 1
  # A play ends as without output within the output's start limit (3 s);
  # the next one starts after that, so none stops the one before.
  if box=$(message_box 4); then
    told=$((told + 1))
    xdotool windowactivate --sync "$box" key Return
    sleep 0.3
  fi
  [ "$play" -gt 1 ] || sleep 0
  answers || fail "the window froze at play $play"
  xdotool windowactivate --sync "$main"
done
# Told once for the whole outage.
[ "$told" -eq 1 ] || fail "told $told times that there is no output, not once"
echo "no_output_test: $plays plays, the window answered after each, told once"

#!/usr/bin/env bash
# What a Windows user hears: toks.exe under Wine plays a riff through
# FluidSynth's WASAPI driver, Wine's PulseAudio driver and the private
# PulseAudio server tests/audio/with-private-pulse starts, whose null sink's
# monitor is recorded and checked chord by chord (listen_check.mjs). The riff
# is generated in the window, selected, copied (its line is the check's
# expectation) and played with Space, as a guitarist would; then practised
# once with count-in and metronome, and played again on a sink that holds
# over a second.
#
#   with-private-pulse listen_test.sh TOKS_EXE
set -euo pipefail
toks=$1
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

fail() {
  echo "listen_test: $*" >&2
  exit 1
}
# shellcheck source=x-session.sh
source "$here/x-session.sh"
[ -n "${PULSE_SERVER:-}" ] || fail "run under tests/audio/with-private-pulse"
for tool in Xvfb openbox xdotool xclip parec node; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps --windows"
done

work=$(mktemp -d)
toks_pid="" recorder=""
# The Practice window opens as a guitarist left it: once through (no loop),
# with the count-in and the metronome, kept in the settings file. The test
# puts the prefix's settings file back as it found it.
settings_folder=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")/TOKS
[ -d "${settings_folder%/TOKS}" ] || fail "no AppData folder in the prefix: $settings_folder"
settings_kept=""
if [ -e "$settings_folder/toks.ini" ]; then
  settings_kept="$work/toks.ini.kept"
  cp -p "$settings_folder/toks.ini" "$settings_kept"
fi
cleanup() {
  for pid in $recorder $toks_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  end_x_session
  if [ -n "$settings_kept" ]; then
    cp -p "$settings_kept" "$settings_folder/toks.ini"
  else
    rm -f "$settings_folder/toks.ini"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$settings_folder"
printf '[practice]\nloop=0\ncount-in=1\nmetronome=1\n' >"$settings_folder/toks.ini"
start_x_session "$work" || fail "no X server"

wine "$toks" >"$work/toks.log" 2>&1 &
toks_pid=$!
main=$(window_named '^ТОКС \(ver1\.00\) - Генератор') || fail "the Main window did not show"
xdotool windowactivate --sync "$main"

# One riff: the count field, 1, Enter.
xdotool mousemove --window "$main" 90 66 click --repeat 3 1
xdotool key ctrl+a
xdotool type 1
xdotool key Return
sleep 2
# Its line: a click selects it, Ctrl+C copies it.
xdotool mousemove --window "$main" 300 50 click 1
sleep 0.3
xdotool key ctrl+c
line=""
for _ in $(seq 1 50); do
  line=$(xclip -o -selection clipboard 2>/dev/null || true)
  [[ $line == Riff1:* ]] && break
  sleep 0.1
done
[[ $line == Riff1:* ]] || fail "no riff line was copied (clipboard: ${line:-empty})"
echo "listen_test: playing $line"

# Records the sink's monitor into FILE until stop_recording_after; the key is
# pressed once the recording runs (parec may take a while to start on a
# busy machine), and key_at is where the recording stood then, in seconds.
# A recorder at 10 ms keeps the sink fast; one at parec's default latency
# (LATENCY "slow") takes its sound in fragments of seconds, and the sink then
# holds over a second, as Bluetooth and network outputs do.
record_and_press() {
  local file=$1 key=$2 latency=${3:-fast} before
  local options=(--latency-msec=10)
  [ "$latency" = slow ] && options=()
  : >"$file"  # there before the recorder's own shell opens it
  parec -d toks_test.monitor --format=s16le --rate=44100 --channels=2 "${options[@]}" \
    >>"$file" &
  recorder=$!
  for _ in $(seq 1 100); do [ "$(stat -c %s "$file")" -gt 44100 ] && break; sleep 0.1; done
  [ "$(stat -c %s "$file")" -gt 44100 ] || fail "parec records nothing"
  if [ "$latency" = slow ]; then
    local held
    held=$(pactl list sinks | sed -n 's/.*configured \([0-9]*\) usec.*/\1/p' | head -1)
    [ "${held:-0}" -gt 1000000 ] || fail "the sink holds ${held:-no} usec, not over a second"
  fi
  before=$(stat -c %s "$file")
  xdotool key "$key"
  key_at=$(node -e "console.log(($before + $(stat -c %s "$file")) / 2 / 176400)")
}
# Ends the recording once it holds SECONDS after the key (a slow recorder
# gives its sound late), or a quarter of a minute after that.
stop_recording_after() {
  local file=$1 seconds=$2
  local bytes
  bytes=$(node -e "console.log(Math.ceil(($key_at + $seconds) * 176400))")
  for _ in $(seq 1 $(((seconds + 15) * 10))); do
    [ "$(stat -c %s "$file")" -ge "$bytes" ] && break
    sleep 0.1
  done
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  recorder=""
}
check() {
  node "$here/listen_check.mjs" "$@" || {
    echo "listen_test: toks.exe said:" >&2
    cat "$work/toks.log" >&2
    exit 1
  }
}
# The riff's length at 120 quarters a minute, in whole seconds.
seconds=$(node -e '
  const s = { "1": 16, "1/2": 8, "1/4": 4, "1/8": 2 };
  const total = process.argv[1].trim().split(" ").slice(1)
    .reduce((sum, t) => sum + s[/\(([0-9/]+)\)/.exec(t)[1]], 0);
  console.log(Math.ceil(total / 8));' "$line")

# Space in the list plays the riff; time for its release and the output's
# latency is given.
record_and_press "$work/heard.raw" space
stop_recording_after "$work/heard.raw" $((seconds + 4))
check "$work/heard.raw" "$line" --key-at "$key_at"

# The Practice window (Ctrl+P): once through, with the count-in and the
# metronome, as the settings file says; Space plays.
xdotool key ctrl+p
practice=$(window_named '^Практика') || fail "the Practice window did not show"
xdotool windowactivate --sync "$practice"
record_and_press "$work/practice.raw" space
stop_recording_after "$work/practice.raw" $((seconds + 2 + 4))
check "$work/practice.raw" "$line" --count-in --key-at "$key_at"

# On a sink that holds over a second the riff is heard whole, from its
# first chord (Wine's driver dropped a stream's first 0.8 s there) to its
# end (the stream was closed while the sink still held its last second).
# Escape closes the Practice window; Space in the list plays.
xdotool key Escape
# A finished stream stays open a while for what the output holds; the sink
# becomes slow once no stream asks for less.
for _ in $(seq 1 100); do
  [ -z "$(pactl list short sink-inputs)" ] && break
  sleep 0.1
done
xdotool windowactivate --sync "$main"
record_and_press "$work/slow.raw" space slow
stop_recording_after "$work/slow.raw" $((seconds + 6))
check "$work/slow.raw" "$line" --key-at "$key_at"

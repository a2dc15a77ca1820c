#!/usr/bin/env bash
# toks.exe under Wine, used as a guitarist would: on an X server of its own
# with a window manager, the Main window shows with its caption; three riffs
# are generated, all selected, and saved as songs through the save dialog,
# then as MIDI files and MusicXML scores under a Cyrillic name;
# the song files are byte for byte those toks-cli writes for the same riffs
# (the window's riffs are toks-cli's for the clock second generating began
# at, so the seeds around that second are tried).
#
#   window_test.sh TOKS_EXE TOKS_CLI_EXE
#
# With TOKS_LINUX_CLI naming the Linux build's toks-cli, its songs for the
# same seed are compared too.
set -euo pipefail
toks=$1
cli=$2
linux_cli=${TOKS_LINUX_CLI:-}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

fail() {
  echo "window_test: $*" >&2
  exit 1
}
# shellcheck source=x-session.sh
source "$(dirname "$0")/x-session.sh"
for tool in Xvfb openbox xdotool xclip; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps --windows"
done

work=$(mktemp -d)
toks_pid=""
# The test ends its own program only: the Wine server and its other
# programs belong to the whole test run.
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
main=$(window_named '^ТОКС \(ver1\.00\) - Генератор \*ых гитарных риффов\.$') ||
  fail "the Main window did not show with its caption"
xdotool windowactivate --sync "$main"

# The count field, three, Enter: one riff a second.
xdotool mousemove --window "$main" 90 66 click --repeat 3 1
xdotool key ctrl+a
xdotool type 3
first_second=$(date +%s)
xdotool key Return
sleep 4
last_second=$(date +%s)

# "Выделить все", then "Сохранить рифф(ы)": the save dialog, with the name
# field focused, takes a whole path.
xdotool mousemove --window "$main" 314 21 click 1
xdotool mousemove --window "$main" 59 141 click 1
for _ in $(seq 1 100); do
  [ "$(xdotool getactivewindow 2>/dev/null)" != "$main" ] && break
  sleep 0.1
done
[ "$(xdotool getactivewindow)" != "$main" ] || fail "no save dialog came up"
mkdir "$work/window" "$work/cli"
xdotool type --delay 10 "$(winepath -w "$work/window")\\take"
xdotool key Return
for _ in $(seq 1 100); do
  [ -f "$work/window/take(Riff3).gp4" ] && break
  sleep 0.1
done
sleep 0.5
saved=$(cd "$work/window" && ls)
[ "$saved" = "$(printf 'take(Riff1).gp4\ntake(Riff2).gp4\ntake(Riff3).gp4')" ] ||
  fail "the window saved: ${saved:-nothing}"

# "Сохранить как MIDI…" and "…MusicXML…", the list's context menu's last two
# (the Menu key, then up from its end): a plain name and one typed with its
# extension give name(RiffN).mid and name(RiffN).musicxml, though Windows'
# dialog gives a plain name its filter's extension.
save_from_menu() {
  local ups=$1 name=$2
  xdotool windowactivate --sync "$main"
  # The list takes the keys: a click on its first line, then Ctrl+A
  # selects all three again.
  xdotool mousemove --window "$main" 300 50 click 1
  xdotool key ctrl+a
  xdotool key Menu
  sleep 0.5
  for _ in $(seq 1 "$ups"); do xdotool key Up; done
  xdotool key Return
  for _ in $(seq 1 100); do
    [ "$(xdotool getactivewindow 2>/dev/null)" != "$main" ] && break
    sleep 0.1
  done
  [ "$(xdotool getactivewindow)" != "$main" ] || fail "no save dialog came up for $name"
  # The name field holds the name chosen last: it goes first. The Cyrillic
  # name is pasted: xdotool's typing of letters off the keyboard's map now
  # and then lost one under Wine.
  xdotool key End shift+Home Delete
  printf '%s' "$(winepath -w "$work/formats")\\$name" | xclip -selection clipboard
  xdotool key ctrl+v
  sleep 0.3
  xdotool key Return
}
mkdir "$work/formats"
save_from_menu 2 "мой"
save_from_menu 1 "мой.musicxml"
for _ in $(seq 1 100); do
  [ -f "$work/formats/мой(Riff3).musicxml" ] && break
  sleep 0.1
done
sleep 0.5
saved=$(cd "$work/formats" && ls | LC_ALL=C sort)
expected=$(printf 'мой(Riff%s).mid\n' 1 2 3; printf 'мой(Riff%s).musicxml\n' 1 2 3)
[ "$saved" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
  fail "the MIDI and MusicXML saves wrote: $(echo ${saved:-nothing})"
echo "window_test: saved as MIDI and MusicXML:" $saved

for seed in $(seq $((first_second - 1)) $((last_second + 1))); do
  rm -f "$work/cli/"*
  wine "$cli" export --seed "$seed" --count 3 --notes 8 \
    --out "$(winepath -w "$work/cli")\\take" >/dev/null 2>&1
  if cmp -s "$work/window/take(Riff1).gp4" "$work/cli/take(Riff1).gp4" &&
     cmp -s "$work/window/take(Riff2).gp4" "$work/cli/take(Riff2).gp4" &&
     cmp -s "$work/window/take(Riff3).gp4" "$work/cli/take(Riff3).gp4"; then
    echo "window_test: the three songs toks.exe saved are toks-cli.exe's for seed $seed"
    if [ -n "$linux_cli" ]; then
      mkdir "$work/linux"
      "$linux_cli" export --seed "$seed" --count 3 --notes 8 --out "$work/linux/take" >/dev/null 2>&1
      for riff in 1 2 3; do
        cmp "$work/window/take(Riff$riff).gp4" "$work/linux/take(Riff$riff).gp4" ||
          fail "Riff$riff is not what the Linux build writes"
      done
      echo "window_test: and the Linux build's, byte for byte"
    fi
    exit 0
  fi
done
fail "the songs toks.exe saved are not toks-cli's for any second from $((first_second - 1)) to $((last_second + 1))"

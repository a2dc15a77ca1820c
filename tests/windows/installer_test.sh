#!/usr/bin/env bash
# The Windows installer under Wine: a silent install for the current user
# into a folder of the test's own puts every staged file there and a Start
# menu entry; the installed toks-cli.exe writes a song file; the silent
# uninstall removes all of it, and leaves a file of the user's own alone;
# the copy the uninstaller ran from is gone after a restart.
#
#   installer_test.sh SETUP.EXE STAGE_FOLDER
set -euo pipefail
setup=$1
stage=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

fail() { echo "installer_test: $*" >&2; exit 1; }

target='C:\toks-installer-test'
dir=$(winepath -u "$target")
rm -rf "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work" "$dir"' EXIT

# Waits, up to a minute, until a condition holds. The Wine server serves
# the whole test run, so it is not waited for.
wait_until() {
  for _ in $(seq 1 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

wine "$setup" /S /CurrentUser "/D=$target"
[ -f "$dir/uninstall.exe" ] || fail "no uninstaller in $dir"
(cd "$stage" && find . -type f) | while read -r file; do
  cmp -s "$stage/$file" "$dir/$file" || fail "$file is not installed as staged"
done
programs=$(winepath -u 'C:\users')
shortcut=$(find "$programs" -path '*Start Menu/Programs/ТОКС.lnk' | head -1)
[ -n "$shortcut" ] || fail "no Start menu entry ТОКС"

wine "$dir/toks-cli.exe" export --seed 42 --count 1 --out "$(winepath -w "$work")\\take" > /dev/null
head -c 31 "$work/take(Riff1).gp4" | grep -aq 'FICHIER GUITAR PRO v4' ||
  fail "the installed toks-cli.exe wrote no song file"

# The folders the uninstallers' copies run from (~nsuN.tmp) in the user's
# temporary folder, before this test's.
temp=$(winepath -u "$(wine cmd /c echo %TEMP% | tr -d '\r')")
nsis_copies() { find "$temp" -maxdepth 1 -name '~nsu*.tmp' | sort; }
copies_before=$(nsis_copies)

echo "a file of the user's own" > "$dir/notes.txt"
# The uninstaller runs from a copy of itself, which goes on after the
# program started here has exited: its work is done when its own file and the
# Start menu entry are gone.
wine "$dir/uninstall.exe" /S /CurrentUser
wait_until test ! -e "$dir/uninstall.exe" || fail "the uninstaller did not remove itself"
wait_until test ! -e "$shortcut" || true
[ -f "$shortcut" ] && fail "the Start menu entry is still there"
[ "$(cd "$dir" && find . -mindepth 1)" = "./notes.txt" ] ||
  fail "the uninstaller left or removed other files: $(cd "$dir" && find . -mindepth 1)"
# The uninstaller's copy cannot remove itself while it runs; Windows
# removes it, and its folder, at the next restart (wineboot -r is Wine's).
wine wineboot -r
left=$(comm -13 <(echo "$copies_before") <(nsis_copies) | sed '/^$/d')
[ -z "$left" ] || fail "the uninstaller's copy is still there after a restart: $left"
echo "installer_test: installed, used and removed"

#!/usr/bin/env bash
# toks-cli on a disk that fills up: a small tmpfs mounted in a mount
# namespace of the test's own (unshare, as root or as a user with a user
# namespace), so nothing outside sees it. The export stops at the first file
# the disk refuses, names that one, says how many riffs were not written and
# exits with status 1; every file written is whole, no temporary file is
# left. Skipped (status 77) where no namespace or tmpfs may be had.
#   full_disk_test.sh TOKS_CLI
set -uo pipefail
toks_cli=$(realpath "$1")

work=$(mktemp -d "${TMPDIR:-/tmp}/toks-full-disk.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/disk"

namespace=()
for candidate in "unshare --mount" "unshare --user --map-root-user --mount"; do
  if $candidate true 2>/dev/null; then
    read -r -a namespace <<<"$candidate"
    break
  fi
done
if [ ${#namespace[@]} -eq 0 ]; then
  echo "no mount namespace may be made here: skipped"
  exit 77
fi

# Inside the namespace: mount, export until the disk is full, check.
"${namespace[@]}" bash -s "$toks_cli" "$work/disk" <<'INSIDE'
set -uo pipefail
toks_cli=$1
disk=$2
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$disk" || { echo "no tmpfs: skipped"; exit 77; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

check_export() {  # WHAT FORMAT RIFFS ARGS...
  local what=$1 format=$2 riffs=$3
  shift 3
  rm -rf "${disk:?}"/*
  "$toks_cli" export --format "$format" --out "$disk/take" "$@" >"$disk/../out.txt" \
    2>"$disk/../err.txt"
  local status=$?
  local written
  written=$(wc -l <"$disk/../out.txt")
  [ "$status" -eq 1 ] || fail "$what: status $status, not 1"
  [ "$written" -gt 0 ] || fail "$what: nothing written before the disk was full"
  [ "$written" -lt "$riffs" ] || fail "$what: all $riffs written on a 256 KiB disk"
  # One file named, then the count: not a line per riff that failed.
  local named
  named=$(grep -c "^toks-cli: could not write $disk/take(Riff[0-9]*)\.$format: No space left on device$" \
    "$disk/../err.txt")
  [ "$named" -eq 1 ] || fail "$what: $named files named as refused, not 1"
  grep -qx "toks-cli: the disk is full: stopped, and $((riffs - written)) of $riffs riffs were not written" \
    "$disk/../err.txt" || fail "$what: no count of the riffs not written"
  local lines
  lines=$(wc -l <"$disk/../err.txt")
  [ "$lines" -le 3 ] || fail "$what: $lines lines of messages"
  # Every file listed is there and whole (toks-cli writes the same bytes
  # again into memory's disk), and nothing else is.
  local listed=0
  while IFS= read -r path; do
    listed=$((listed + 1))
    [ -s "$path" ] || fail "$what: $path is missing or empty"
  done <"$disk/../out.txt"
  local present
  present=$(find "$disk" -mindepth 1 | wc -l)
  [ "$present" -eq "$listed" ] || fail "$what: $present entries in the folder, $listed listed"
  if [ "$failures" -ne 0 ]; then
    cat "$disk/../err.txt"
  fi
}

# Song files, about 1.1 kB each, and MIDI files from a list on standard
# input.
check_export "generated songs" gp4 5000 --count 5000 --seed 7
"$toks_cli" riffs --count 3000 --seed 7 2>/dev/null >"$disk/../lines.txt"
check_export "MIDI files of a list" mid 3000 --lines "$disk/../lines.txt"

# The files written are the riffs' own bytes: the last one written, against
# a fresh export of its line elsewhere.
last=$(tail -1 "$disk/../out.txt")
name=$(basename "$last")
name=${name#take(}
mkdir -p "$disk/../again"
grep "^${name%).mid}: " "$disk/../lines.txt" >"$disk/../line.txt"
"$toks_cli" export --format mid --out "$disk/../again/take" --lines "$disk/../line.txt" \
  >/dev/null 2>&1
cmp -s "$last" "$disk/../again/$(basename "$last")" || fail "$last differs from a fresh export"

umount "$disk"
exit "$failures"
INSIDE
status=$?
[ "$status" -eq 0 ] && echo "the export stops at the first file a full disk refuses"
exit "$status"

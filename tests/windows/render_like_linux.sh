#!/usr/bin/env bash
# The Windows build's toks-cli.exe renders a riff as the Linux build's
# toks-cli does: the same length, every chord, repeat and click at the same
# frame, and samples as close as FluidSynth's two versions give
# (compare_renders.mjs says how close). Both use the font the Windows build
# ships, and Debian's small one.
#
#   render_like_linux.sh TOKS_CLI_EXE SHIPPED_FONT
#
# TOKS_LINUX_CLI names the Linux build's toks-cli (make windows-test sets it).
set -euo pipefail
exe=$1
shipped=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${TOKS_LINUX_CLI:-}" ] || [ ! -x "$TOKS_LINUX_CLI" ]; then
  echo "TOKS_LINUX_CLI must name the Linux build's toks-cli: run make windows-test" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'Riff3: E(1/4) G#(1/8) A(1) D#(1/2) C(1/8) F(1/2) \nRiff8: D#(1/8) B(1/2) C#(1/4) \n' > lines.txt
cp "$shipped" shipped.sf2
failed=0
for setup in "shipped.sf2 --count-in --metronome --repeat 2 --tempo 100" \
             "/usr/share/sounds/sf2/TimGM6mb.sf2 --tuning drop-d"; do
  read -r font options <<< "$setup"
  # shellcheck disable=SC2086
  "$TOKS_LINUX_CLI" render --lines lines.txt --out linux --soundfont "$font" $options > /dev/null
  # shellcheck disable=SC2086
  wine "$exe" render --lines lines.txt --out windows --soundfont "$font" $options > /dev/null 2>&1
  for riff in Riff3 Riff8; do
    echo "$riff with $setup:"
    node "$here/compare_renders.mjs" "linux($riff).wav" "windows($riff).wav" || failed=1
  done
done
exit $failed

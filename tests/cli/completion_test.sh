#!/usr/bin/env bash
# The bash completion of toks-cli: what it offers at each point, and that it
# knows every option toks-cli's own help lists, so the two never drift apart.
#   completion_test.sh TOKS_CLI COMPLETION_FILE
set -uo pipefail
toks_cli=$1
completion=$2
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || {
  echo "bash-completion is not installed: run scripts/install-deps" >&2
  exit 1
}
# shellcheck disable=SC1090
source "$completion"

failures=0

# toks-cli itself; the Windows build's runs under Wine. Windows' line ends
# are taken as Unix ones.
run_cli() {
  case $toks_cli in
    *.exe) wine "$toks_cli" "$@" ;;
    *) "$toks_cli" "$@" ;;
  esac
}

# The completion asks the toks-cli it completes (export's formats): this one.
toks-cli() {
  run_cli "$@"
}

# Completes the words as typed, the last one being completed.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _toks_cli toks-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local wanted=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$wanted" ]; then
    echo "FAILED: toks-cli ${*:2}: offered \"$got\", wanted \"$wanted\"" >&2
    failures=$((failures + 1))
  fi
}

expect "export library render riffs vary" toks-cli ""
expect "--help --version" toks-cli --
expect "render riffs" toks-cli r
expect "--bars --count --first --format --help --key --notes --riff --scale --seed --style --tuning" toks-cli riffs --
expect "lines tab" toks-cli riffs --format ""
expect "gp4 mid musicxml" toks-cli export --out x --format ""
expect "1 2 3 4 5 6 7 8" toks-cli render --notes ""
expect "1 2 4" toks-cli export --style doom --bars ""
expect "--soundfont" toks-cli render --so
expect "" toks-cli export --seed ""
expect "drop-b drop-c drop-c-sharp drop-d" toks-cli render --tuning drop
expect "add export list remove" toks-cli library ""
expect "--json" toks-cli library list --j
expect "gp4 mid musicxml" toks-cli library export --format ""
expect "1 2 4" toks-cli library add --bars ""
expect "" toks-cli library remove --id ""
expect "d-beat gallop half-time rock skank" toks-cli render --drums ""
expect "eighths" toks-cli render --clicks e
expect "bass click drums guitar" toks-cli render --mute ""
expect "guitar=" toks-cli render --volume g
expect "--backing --bars" toks-cli export --out x --ba
expect "--backing" toks-cli export --out x --bac

# The names offered for --tuning, --scale and --style are those toks-cli
# takes: the ones its message for an unknown name lists.
for option in tuning scale style; do
  valid=$(run_cli riffs --format tab --$option nonsense 2>&1 >/dev/null | tr -d '\r' |
    sed -n 's/.*one of: //p' | tr -d ',' | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')
  [ -n "$valid" ] || { echo "FAILED: toks-cli names no valid --$option" >&2; failures=$((failures + 1)); }
  expect "$valid" toks-cli riffs --$option ""
done

# The feels offered for --drums, and the parts for --mute, are those toks-cli
# takes.
for option in drums mute; do
  valid=$(run_cli render --out x --count 1 --$option nonsense 2>&1 >/dev/null | tr -d '\r' |
    sed -n 's/.*one of: //p' | tr -d ',' | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')
  [ -n "$valid" ] || { echo "FAILED: toks-cli names no valid --$option" >&2; failures=$((failures + 1)); }
  expect "$valid" toks-cli render --$option ""
done

# Every option of every command's help is offered after that command.
for command in riffs export render vary "library list" "library add" "library export" \
  "library remove"; do
  # shellcheck disable=SC2086
  offered=$(complete_words toks-cli $command --)
  # shellcheck disable=SC2086
  in_help=$(run_cli $command --help | tr -d '\r' | grep -o -- '--[a-z][a-z-]*' | sort -u)
  if [ -z "$in_help" ]; then
    echo "FAILED: toks-cli $command --help lists no option" >&2
    failures=$((failures + 1))
  fi
  for option in $in_help; do
    case " $offered " in
      *" $option "*) ;;
      *)
        echo "FAILED: toks-cli $command: $option is in the help but not completed" >&2
        failures=$((failures + 1))
        ;;
    esac
  done
done

# Paths: a file name after --out and --lines, SoundFonts after --soundfont.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/font.sf2" "$folder/notes.txt"
cd "$folder" || exit 1
expect "font.sf2" toks-cli render --soundfont ""
expect "- font.sf2 notes.txt" toks-cli export --lines ""

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "completion: all passed"

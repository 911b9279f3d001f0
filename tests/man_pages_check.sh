#!/usr/bin/env bash
# The man pages say what --help says: every option of `barrowdeep --help` is in barrowdeep(6),
# every key of its controls in the page's CONTROLS, and every command of `barrowdeep-tool
# --help` in barrowdeep-tool(1).
#   tests/man_pages_check.sh BUILD_DIR
set -euo pipefail
build="$1"
pages="$(dirname "${BASH_SOURCE[0]}")/../packaging/linux"
# barrowdeep(6) is made by the build from the options table (packaging/linux/barrowdeep.6.in).
game_page="$build/packaging/barrowdeep.6"
status=0
missing() { echo "man_pages_check: $*" >&2; status=1; }
# A name as roff writes it: every '-' as '\-'.
roff() { printf '%s' "$1" | sed 's/-/\\\\-/g'; }

help="$("$build/barrowdeep" --help)"
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -q -- "$(roff "$option")" "$game_page" || missing "barrowdeep(6) lacks the option $option"
done
# The controls: the first column of each line after "Controls", the keys in it by name.
controls="$(sed -n '/^Controls/,/^$/p' <<<"$help" | sed -n 's/^  \([^ ]\(.*[^ ]\)\{0,1\}\)  .*/\1/p')"
section="$(sed -n '/^\.SH CONTROLS/,/^\.SH /p' "$game_page" | grep '^\.B')"
for key in $(tr ' ,/()' '\n' <<<"$controls" | grep -xE '[A-Z?.]|[1248]|F[0-9]+|Enter|Space|Backspace|Escape|Tab|Pause|Ctrl\+.*|WASD' | sort -u); do
  set -- "$key"
  for k in "$@"; do
    pattern="$(printf '%s' "$k" | sed 's/[.?+]/\\&/g')"
    grep -qE "(^|[ \"])$pattern([ \"\\,]|$)" <<<"$section" || missing "barrowdeep(6) lacks the key $k in CONTROLS"
  done
done

for command in $("$build/barrowdeep-tool" --help | sed -n '/^commands:/,$p' | awk 'NR > 1 && NF {print $1}'); do
  grep -qE "^\.BI? \"?(\\\\fR[^ ]*)?$(roff "$command")[ \"]|\\\\fP$(roff "$command") " "$pages/barrowdeep-tool.1" ||
    missing "barrowdeep-tool(1) lacks the command $command"
done
[ "$status" = 0 ] && echo "man_pages_check: every option, key and command is in the man pages" >&2
exit "$status"

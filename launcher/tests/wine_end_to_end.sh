#!/usr/bin/env bash
# Runs the real setuplaunch.exe under wine against a stand-in application manager.
#   wine_end_to_end.sh <case> <folder of setuplaunch.exe> <folder of the test programs> <wine prefix>
# The case "prepare" makes a fresh wine prefix that the other cases share; each other case sets the
# manager's App Paths entry, runs the launcher from a folder through exit_probe.exe and checks what the
# stand-in wrote. Wine's own exit code is never relied on: only the files written inside the prefix.
set -euo pipefail
case_name="$1" exe_dir="$2" programs="$3" prefix="$4"

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"  # no installer dialogs, no menus
export HOME="${HOME:-$prefix/..}"
unset DISPLAY WAYLAND_DISPLAY

drive_c="$prefix/drive_c"
manager_dir="$drive_c/Program Files/Stand In"
received="$manager_dir/received.txt"
# Unquoted, the manager's path would first be taken for "C:\Program Files\Stand.exe" with arguments:
# a decoy there tells whether the quotes reached the system.
decoy_received="$drive_c/Program Files/received.txt"
app_paths='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\CEAppMgr.exe'

fail() { echo "FAIL: $*" >&2; exit 1; }
quietly() { "$@" >/dev/null 2>&1 || true; }
win_path() { printf 'Z:%s' "${1//\//\\}"; }

if [ "$case_name" = prepare ]; then
  quietly wineserver -k
  rm -rf "$prefix"
  mkdir -p "$prefix"
  quietly wineboot -i
  quietly wineserver -w
  [ -f "$prefix/system.reg" ] || fail "wine did not create its prefix in $prefix"
  mkdir -p "$manager_dir" "$drive_c/Setup Folder" "$drive_c/results"
  cp "$programs/standin_manager.exe" "$manager_dir/CEAppMgr.exe"
  cp "$programs/standin_manager.exe" "$drive_c/Program Files/Stand.exe"
  exit 0
fi

# The registry lives in wine's server, so the change is seen by the launcher run that follows.
set_manager() {
  quietly wine reg delete "$app_paths" /f
  if [ $# -gt 0 ]; then quietly wine reg add "$app_paths" /ve "$@" /f; fi
}

# Runs the launcher with the given current folder (a Windows path) and checks that it ended with 0.
run_launcher() {
  rm -f "$received" "$decoy_received" "$drive_c/results/exit.txt"
  quietly wine "$programs/exit_probe.exe" 'C:\results\exit.txt' "$1" "$(win_path "$exe_dir/setuplaunch.exe")"
  quietly wineserver -w
  [ -f "$drive_c/results/exit.txt" ] || fail "the launcher did not run (is wine's 32-bit part installed?)"
  local result
  result="$(tr -d '\r' <"$drive_c/results/exit.txt")"
  [ "$result" = "exit code 0" ] || fail "launcher: $result"
  [ ! -e "$decoy_received" ] || fail "the unquoted path started the decoy: $(cat "$decoy_received")"
}

# The stand-in must have received exactly one argument, the expected one, in double quotes.
expect_started_with() {
  [ -f "$received" ] || fail "the manager was not started"
  mapfile -t lines < <(tr -d '\r' <"$received")
  local quoted_manager='"C:\Program Files\Stand In\CEAppMgr.exe"'
  [ "${lines[0]}" = "$quoted_manager \"$1\"" ] || fail "command line: ${lines[0]}"
  [ "${lines[1]}" = 1 ] || fail "argument count: ${lines[1]}"
  [ "${lines[2]}" = "$1" ] || fail "argument: ${lines[2]}"
}

expect_nothing_started() {
  [ ! -e "$received" ] || fail "the manager was started: $(cat "$received")"
}

manager='C:\Program Files\Stand In\CEAppMgr.exe'
case "$case_name" in
  unquoted)
    set_manager /t REG_SZ /d "$manager"
    run_launcher 'C:\Setup Folder'
    expect_started_with 'C:\Setup Folder\setup.ini' ;;
  quoted)
    set_manager /t REG_SZ /d "\"$manager\""
    run_launcher 'C:\Setup Folder'
    expect_started_with 'C:\Setup Folder\setup.ini' ;;
  drive-root)
    set_manager /t REG_SZ /d "$manager"
    run_launcher 'C:\'
    expect_started_with 'C:\\setup.ini' ;;
  key-absent)
    set_manager
    run_launcher 'C:\Setup Folder'
    expect_nothing_started ;;
  not-a-string)
    # The manager's path with its zero, stored as binary data: a reader that ignores the type would
    # start the manager.
    set_manager /t REG_BINARY /d "$(printf '%s\0' "$manager" | od -An -tx1 | tr -d ' \n')"
    run_launcher 'C:\Setup Folder'
    expect_nothing_started ;;
  too-long)
    set_manager /t REG_SZ /d "C:\\$(printf 'm%.0s' $(seq 1100))\\CEAppMgr.exe"
    run_launcher 'C:\Setup Folder'
    expect_nothing_started ;;
  *) fail "unknown case $case_name" ;;
esac

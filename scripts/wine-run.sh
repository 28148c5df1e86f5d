#!/bin/sh
# Runs a Windows program of the 64-bit build under Wine, with Windows-1251 as
# the ANSI code page, in the prefix scripts/wine-prefix.sh prepared.
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/../build-win64/wineprefix}"
export LC_ALL=ru_RU.UTF-8
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine may start its own long-lived processes from this one; they must not
# inherit the caller's output, or a caller such as ctest waits on them forever.
log=$(mktemp)
/usr/lib/wine/wine64 "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
rm -f "$log"
exit $status

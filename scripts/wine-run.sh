#!/bin/sh
# Runs a Windows program of the 64-bit build under Wine, in the prefix
# scripts/wine-prefix.sh prepared, with Windows-1251 as the ANSI code page, or
# the code page of the locale ZAMBLIX_WINE_LOCALE names (ja_JP.UTF-8: 932,
# en_US.UTF-8: 1252): Wine takes it from each program's locale.
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/../build-win64/wineprefix}"
export LC_ALL="${ZAMBLIX_WINE_LOCALE:-ru_RU.UTF-8}"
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

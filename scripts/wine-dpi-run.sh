#!/bin/sh
# Runs a Windows program of the 64-bit build under Wine at another DPI: sets
# LogPixels in the prefix for the program's run and puts the old value back
# afterwards, so that the other programs run in the prefix see it unchanged.
# The program finds the DPI it was asked for in ZAMBLIX_EXPECTED_DPI.
# Usage: wine-dpi-run.sh DPI PROGRAM [ARGUMENT...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/../build-win64/wineprefix}"
export LC_ALL=ru_RU.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
dpi=$1
shift
wine=/usr/lib/wine/wine64
key='HKCU\Control Panel\Desktop'

# What the prefix holds now: a value of REG_DWORD, or nothing.
old=$("$wine" reg query "$key" /v LogPixels 2>/dev/null </dev/null |
      sed -n 's/.*LogPixels[[:space:]]*REG_DWORD[[:space:]]*\(0x[0-9a-fA-F]*\).*/\1/p')
restore() {
  if [ -n "$old" ]; then
    "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$((old))" /f >/dev/null 2>&1 </dev/null
  else
    "$wine" reg delete "$key" /v LogPixels /f >/dev/null 2>&1 </dev/null
  fi
}
trap restore EXIT
trap 'exit 1' INT TERM
"$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null ||
  { echo "cannot set LogPixels in $WINEPREFIX" >&2; exit 1; }
ZAMBLIX_EXPECTED_DPI=$dpi "$here/wine-run.sh" "$@"

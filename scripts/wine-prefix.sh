#!/bin/sh
# Prepares the Wine prefix the 64-bit tests run in (once; later calls only make
# sure its server is up): Windows-1251 as the ANSI code page, Wine's fonts, and
# windows that need no window manager.
set -eu
prefix=$1
export WINEPREFIX="$prefix" LC_ALL=ru_RU.UTF-8 WINEDEBUG=-all
# No .NET or HTML engine: nothing here needs them, and they would be downloaded.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64

if [ ! -f "$prefix/.zamblix-ready" ]; then
  mkdir -p "$prefix"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver64 -w
  mkdir -p "$prefix/drive_c/windows/Fonts"
  cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
  for value in Managed Decorated; do
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v "$value" /d N /f >/dev/null 2>&1
  done
  /usr/lib/wine/wineserver64 -w
  touch "$prefix/.zamblix-ready"
fi
# A server that stays up spares every test Wine's three-second start, and the
# system processes started now, away from any caller's output, stay with it:
# started by a test, they would hold its output open and ctest would wait.
# (Both fail harmlessly when the server and its processes already run.)
/usr/lib/wine/wineserver64 -p >/dev/null 2>&1 </dev/null || true
"$wine" wineboot >/dev/null 2>&1 </dev/null || true

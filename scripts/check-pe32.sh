#!/bin/sh
# Checks that each file given is a 32-bit Windows executable.
set -eu
for exe in "$@"; do
  format=$(i686-w64-mingw32-objdump -f "$exe" | sed -n 's/.*file format //p')
  if [ "$format" != "pei-i386" ]; then
    echo "$exe: expected a 32-bit PE (pei-i386), found '$format'" >&2
    exit 1
  fi
  echo "$exe: 32-bit PE ($format)"
done

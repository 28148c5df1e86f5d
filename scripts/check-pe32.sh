#!/bin/sh
# Checks each Windows executable given (zamblix-<arch>.exe) as it ships: its
# architecture, a header that names the oldest system its imports need, no
# symbols or debug sections, no import that older systems lack, the manifest's
# settings (the execution level among them), every size of the icon, and the
# version information. The console program (zamblix-convert-<arch>.exe): its
# architecture, the console subsystem, the header, no symbols, and its own
# manifest, the icon and its version information. Given the zip
# (zamblix-windows.zip), checks that it unpacks into one folder,
# zamblix-<version>/, holding the four executables, the note, the licence and
# the notices of the mingw-w64 runtime linked into them.
set -eu
fail() { echo "$exe: $*" >&2; exit 1; }
# The project's one version number, which the version information carries.
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The zip: its files, and the notices of the runtime linked in (the mingw-w64
# CRT's ZPL, winpthreads' expat and Lockless licences) with their texts.
check_zip() {
  zip=$1
  top=zamblix-$version
  names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  expected=""
  for name in "" LICENSE.txt README-windows.txt THIRD-PARTY-NOTICES.txt zamblix-convert-i686.exe \
              zamblix-convert-x86_64.exe zamblix-i686.exe zamblix-x86_64.exe; do
    expected="$expected$top/$name "
  done
  [ "$names" = "$expected" ] || { echo "$zip: holds $names, not $expected" >&2; exit 1; }
  unzip -p "$zip" "$top/THIRD-PARTY-NOTICES.txt" >"$work/notices"
  for wanted in 'mingw-w64-libraries/winpthreads/*' 'License: ZPL-2.1' 'License: expat' \
                'Redistributions in binary form must reproduce' 'Lockless Inc.' \
                'Permission is hereby granted, free of charge'; do
    grep -qF -- "$wanted" "$work/notices" || { echo "$zip: the notices lack $wanted" >&2; exit 1; }
  done
  echo "$zip: in $top/, executables, note, licence and the runtime's notices"
}

# The version information's strings: EXE's own file name, DESCRIPTION.
check_version() {  # EXE DESCRIPTION
  exe=$1
  wrestool -x --raw -t 16 "$exe" >"$work/version"
  python3 - "$work/version" "$(basename "$exe")" "$version" "$2" <<'PYTHON' || fail "wrong version information"
import struct
import sys


def strings(data, offset=0, end=None, found=None):
    """The text values of a version resource, by key: each block is its length,
    its value's length and type, its key, then its value and its children, each
    aligned to 32 bits."""
    found = {} if found is None else found
    end = len(data) if end is None else end
    while offset + 6 <= end:
        length, value_length, text = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value = (key_end + 2 + 3) & ~3
        size = value_length * 2 if text else value_length
        if text and value_length:
            found[key] = data[value:value + size].decode("utf-16-le").rstrip("\0")
        strings(data, (value + size + 3) & ~3, offset + length, found)
        offset = (offset + length + 3) & ~3
    return found


found = strings(open(sys.argv[1], "rb").read())
version = sys.argv[3]
wanted = {
    "FileDescription": sys.argv[4],
    "OriginalFilename": sys.argv[2],
    "LegalCopyright": "Copyright (c) 2026 The Quinterel developers",
    # The copyright holder.
    "CompanyName": "The Quinterel developers",
    "ProductName": "Quinterel",
    "FileVersion": version,
    "ProductVersion": version,
}
wrong = {key: found.get(key) for key, value in wanted.items() if found.get(key) != value}
if wrong:
    sys.exit(f"found {wrong}")
PYTHON
}

# The program's icon, the first: each size as 32-bit colour, and the 32 x 32
# image in 16 colours.
check_icon() {  # EXE
  exe=$1
  wrestool -x -t 14 -n 1 "$exe" >"$work/icon.ico"
  sizes=$(icotool -l "$work/icon.ico" |
          sed -n 's/.*--width=\([0-9]*\) .*--bit-depth=\([0-9]*\).*/\1x\2/p' | sort -n | tr '\n' ' ')
  [ "$sizes" = "16x32 20x32 24x32 32x32 32x4 40x32 48x32 64x32 256x32 " ] ||
    fail "icon sizes are: $sizes"
}

# The manifest's settings: the systems from Vista to 10 and 11, long paths,
# the user's own rights; and for the window more, given after EXE.
check_manifest() {  # EXE [WANTED]...
  exe=$1
  shift
  wrestool -x --raw -t 24 "$exe" >"$work/manifest"
  for wanted in '>true</longPathAware>' \
                '{e2011457-1546-43c5-a5fe-008deee3d3f0}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
                '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
                '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
                '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "$@"; do
    grep -qF -- "$wanted" "$work/manifest" || fail "the manifest lacks $wanted"
  done
}

# The console program: the program's icon, a manifest, version information.
check_console() {
  exe=$1 format=$2 objdump=$3
  found=$("$objdump" -f "$exe" | sed -n 's/.*file format //p')
  [ "$found" = "$format" ] || fail "expected a $format executable, found '$found'"
  "$objdump" -p "$exe" >"$work/headers"
  grep -Eq "^Subsystem[[:space:]]+00000003[[:space:]]+\(Windows CUI\)" "$work/headers" ||
    fail "is not a console program"
  for field in MajorSubsystemVersion MajorOSystemVersion; do
    grep -Eq "^$field[[:space:]]+6\$" "$work/headers" || fail "$field is not 6"
  done
  grep -q "symbols stripped" "$work/headers" || fail "carries symbols"
  if "$objdump" -h "$exe" | grep -q '\.debug'; then fail "carries debug sections"; fi
  check_manifest "$exe"
  if grep -qF 'Common-Controls' "$work/manifest"; then fail "asks for the common controls"; fi
  check_icon "$exe"
  check_version "$exe" "Zamblix for a terminal"
  echo "$exe: $format console program, for Windows 6.0, stripped; manifest, icon and version information as shipped"
}

for exe in "$@"; do
  case $exe in *.zip) check_zip "$exe"; continue ;; esac
  case $(basename "$exe") in
    zamblix-convert-i686.exe) check_console "$exe" pei-i386 i686-w64-mingw32-objdump; continue ;;
    zamblix-convert-x86_64.exe) check_console "$exe" pei-x86-64 x86_64-w64-mingw32-objdump; continue ;;
  esac
  case $(basename "$exe") in
    zamblix-i686.exe) format=pei-i386 objdump=i686-w64-mingw32-objdump ;;
    zamblix-x86_64.exe) format=pei-x86-64 objdump=x86_64-w64-mingw32-objdump ;;
    *) fail "not one of the shipped executables (zamblix-i686.exe, zamblix-x86_64.exe)" ;;
  esac
  found=$("$objdump" -f "$exe" | sed -n 's/.*file format //p')
  [ "$found" = "$format" ] || fail "expected a $format executable, found '$found'"

  # Windows Vista (6.0): the oldest system with every function imported.
  "$objdump" -p "$exe" >"$work/headers"
  for field in MajorSubsystemVersion MajorOSystemVersion; do
    grep -Eq "^$field[[:space:]]+6\$" "$work/headers" || fail "$field is not 6"
  done
  for field in MinorSubsystemVersion MinorOSystemVersion; do
    grep -Eq "^$field[[:space:]]+0\$" "$work/headers" || fail "$field is not 0"
  done
  grep -q "symbols stripped" "$work/headers" || fail "carries symbols"
  if "$objdump" -h "$exe" | grep -q '\.debug'; then fail "carries debug sections"; fi
  # Functions newer than Vista are looked up at run time, or the program
  # would not start where they are missing.
  for function in GetDpiForWindow AdjustWindowRectExForDpi SetProcessDpiAwarenessContext \
                  GetDpiForMonitor SetThreadDpiAwarenessContext; do
    if grep -Eq "[[:space:]]$function\$" "$work/headers"; then fail "imports $function"; fi
  done

  # The manifest: per-monitor DPI awareness (v2, then v1) and the common
  # controls beside what both programs ask for.
  check_manifest "$exe" '>true/pm</dpiAware>' '>PerMonitorV2, PerMonitor</dpiAwareness>' \
    'Microsoft.Windows.Common-Controls'

  # The icon: each size as 32-bit colour, and the 32 x 32 image in 16
  # colours; the window's header icon is that image alone.
  check_icon "$exe"
  wrestool -x -t 14 -n 2 "$exe" >"$work/header.ico"
  sizes=$(icotool -l "$work/header.ico" |
          sed -n 's/.*--width=\([0-9]*\) .*--bit-depth=\([0-9]*\).*/\1x\2/p' | tr '\n' ' ')
  [ "$sizes" = "32x4 " ] || fail "the header icon's sizes are: $sizes"

  check_version "$exe" Zamblix
  echo "$exe: $format, for Windows 6.0, stripped; manifest, icon and version information as shipped"
done

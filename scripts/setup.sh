#!/usr/bin/env bash
# Installs the Debian packages a need asks for: "window" (building and running
# the program), or "all" (that, and everything the tests, benchmarks, fuzzers
# and packages need; the default); ZAMBLIX_WITH_ORCA=1 adds the screen reader
# Orca. Idempotent: it asks apt for nothing when every package is already there.
# Usage: scripts/setup.sh [window|all]
set -euo pipefail

need=${1:-all}
case $need in
  window | all) ;;
  *) echo "usage: $0 [window|all]" >&2; exit 2 ;;
esac

window_packages=(
  # build
  g++ cmake ninja-build make pkg-config python3
  # libraries
  libicu-dev qt6-base-dev libcanberra-dev
  # the icon, drawn once as a vector image and rendered at each size
  librsvg2-bin
  # what the window needs at run time: fonts, the sound theme
  fonts-dejavu-core sound-theme-freedesktop
)

test_packages=(
  # tests, benchmarks and fuzzers (clang's libFuzzer); whole programs timed beside
  # general renaming tools
  googletest libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  hyperfine convmv rename
  # test data: word lists of Cyrillic and Western languages; glibc's iconv
  # supplies the DOS tables; the archivers that leave DOS names behind
  wbulgarian wukrainian hunspell-ru wfrench wngerman wspanish witalian wportuguese
  wpolish libc-bin unzip libarchive-tools p7zip-full
  # the naming model: Russian word forms unfolded from hunspell's dictionary;
  # held-out text it never trained on, the translations of iso-codes
  hunspell-tools iso-codes
  # held-out text of every script that no rule is tuned on: the translations of
  # GLib, GTK, the keyboard layouts, MIME types, the accessibility bus and glibc
  libglib2.0-data libgtk2.0-common libgdk-pixbuf2.0-common shared-mime-info xkb-data
  at-spi2-common libc-l10n
  # real file systems through FUSE and loop devices: with and without
  # RENAME_NOREPLACE and hard links, and those Windows formats
  fuse3 bindfs fuse2fs e2fsprogs exfat-fuse exfatprogs ntfs-3g dosfstools
  # the window as a screen reader sees it: the accessibility bus and its Python client
  dbus at-spi2-core python3-pyatspi
  # the icon's sizes checked in the Windows executables
  icoutils
  # screenshots of the window: a virtual display and a grabber
  xvfb xauth imagemagick xdotool
  # the Debian package and its checks; the Windows zip
  dpkg-dev lintian appstream zip
  # Windows: cross compilers, and Wine with its fonts and the locales of the code pages tested
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine64 fonts-wine locales
)

# Wine reads its ANSI code page off the locale: Windows-1251 under ru_RU, the
# tests' own; Shift-JIS (932) under ja_JP and Windows-1252 under en_US, where
# the tests of those systems run.
ensure_locales() {
  local wanted=() locale
  for locale in ru_RU ja_JP en_US; do
    locale -a 2>/dev/null | grep -qi "^$locale\.utf-\?8\$" || wanted+=("$locale")
  done
  [ ${#wanted[@]} -gt 0 ] || return 0
  for locale in "${wanted[@]}"; do
    "${sudo[@]}" sed -i "s/^# *\($locale.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen ||
      echo "$locale.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen >/dev/null
}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

packages=("${window_packages[@]}")
[ "$need" = window ] || packages+=("${test_packages[@]}")
# Orca, to hear a whole job (scripts/orca-transcript.py): no test needs it, and
# it brings a speech stack, so only when asked for.
if [ "${ZAMBLIX_WITH_ORCA:-0}" = 1 ]; then packages+=(orca); fi
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "$need" = window ] || ensure_locales

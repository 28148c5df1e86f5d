#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: it asks
# apt for nothing when every package is already there.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build make pkg-config
  # libraries
  libicu-dev qt6-base-dev libcanberra-dev
  # what the window needs at run time: fonts, the sound theme
  fonts-dejavu-core sound-theme-freedesktop
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  # test data: a Bulgarian word list; glibc's iconv supplies the DOS tables
  wbulgarian libc-bin
  # screenshots of the window: a virtual display and a grabber
  xvfb imagemagick
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

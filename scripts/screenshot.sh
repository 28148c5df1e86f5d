#!/usr/bin/env bash
# Takes the README's picture of the window on a virtual display of its own: a
# folder of DOS-layout names, browsed and converted. Builds nothing; run
# `make build` first. SCREEN sets the display's size (1024x768x24).
# Usage: scripts/screenshot.sh [PROGRAM] [OUT.png]
set -euo pipefail
program=$(realpath "${1:-build/app/zamblix}")
out=${2:-resources/screenshot.png}

work=$(mktemp -d)
pids=()
cleanup() {  # the program first, then its display
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The folder: names as DOS wrote them, its letters 0x40 below Windows-1251's.
folder=$work/archive
mkdir "$folder"
for name in 'Договор.doc' 'Письмо директору.txt' 'Смета на 2024 год.xls' 'Фото.jpg' \
            'Приказ 5.doc' 'readme.txt'; do
  dos_name=$(printf '%s' "$name" | iconv -f UTF-8 -t WINDOWS-1251 | LC_ALL=C tr '\300-\377' '\200-\277')
  printf 'x' > "$folder/$dos_name"
done

# Xvfb takes the first free display and says which.
Xvfb -displayfd 3 -screen 0 "${SCREEN:-1024x768x24}" -nolisten tcp 3> "$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR=$work/runtime LC_ALL=C.UTF-8
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$program" 2>/dev/null &
pids+=($!)
window=$(xdotool search --sync --name '^Quinterel$' | head -1)
# No window manager runs: give each window the keyboard before typing to it.
xdotool windowfocus --sync "$window" key alt+b
picker=$(xdotool search --sync --name '^Select folder :$' | head -1)
# The picker opens with its folder tree focused; Tab leads to its path line.
xdotool windowfocus --sync "$picker" key Tab ctrl+a
xdotool type --delay 20 "$folder"
xdotool key Return
while xdotool search --name '^Select folder :$' >/dev/null 2>&1; do sleep 0.1; done
# Browse left the focus on Convert, which takes Enter.
xdotool windowfocus --sync "$window" key Return
sleep 1
import -window "$window" "$out"
echo "Screenshot: $out"

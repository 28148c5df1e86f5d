#!/usr/bin/env bash
# The whole job as whole processes, timed side by side with hyperfine over
# folders of legacy names at two depths: the program without its window, the
# floor (the system calls the job cannot do without), and two general renaming
# tools for scale. Then the program's peak memory over a million files.
# Usage: scripts/bench-processes.sh BUILD_DIR [FILES] [RUNS]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [FILES] [RUNS]}
files=${2:-100000}
runs=${3:-10}
million=1000000
work=$(mktemp -d /tmp/zamblix-processes-XXXXXX)
trap 'rm -rf "$work"' EXIT

make_folder="$build/bench/make_legacy_folder"
# Folders nested so that their paths have 3 and 12 components.
shallow="$work/3"
deep="$work/3/4/5/6/7/8/9/10/11/12"
# Perl's rename, told what the program does: the rule, then Windows-1251 to UTF-8.
perl_rule='BEGIN { use Encode } tr/\x80-\xBF/\xC0-\xFF/; $_ = Encode::encode("UTF-8", Encode::decode("cp1251", $_))'

# The floor and the program run RUNS times each; the general tools, far
# slower, run twice, which is enough for scale.
time_commands() {  # FOLDER RUNS REPORT NAME COMMAND [NAME COMMAND]...
  local folder=$1 runs=$2 report=$3
  shift 3
  local commands=()
  while [ $# -gt 0 ]; do
    commands+=(-n "$1" "$2")
    shift 2
  done
  hyperfine --style basic --runs "$runs" --warmup 1 \
    --prepare "$make_folder '$folder' $files" --export-json "$report" "${commands[@]}" \
    >"$report.log" 2>&1 || { cat "$report.log"; exit 1; }
}

for folder in "$shallow" "$deep"; do
  depth=$(($(tr -cd / <<<"$folder" | wc -c)))
  echo "== $files legacy names, a folder $depth deep: $folder"
  time_commands "$folder" "$runs" "$work/depth-$depth-ours.json" \
    floor "$build/bench/rename_floor '$folder'" \
    zamblix "$build/bench/zamblix_headless '$folder/'"
  time_commands "$folder" 2 "$work/depth-$depth-tools.json" \
    convmv "convmv -f cp866 -t utf-8 -r --notest --qfrom --qto '$folder'" \
    rename "find '$folder' -maxdepth 1 -type f -print0 | rename -0 -d '$perl_rule'"
done

python3 - "$work" "$files" <<'PYTHON'
import json, pathlib, sys
work, files = pathlib.Path(sys.argv[1]), int(sys.argv[2])
print(f"\nWhole processes over {files:,} legacy names (hyperfine, mean ± sd of its runs)")
print(f"{'depth':>5} {'program':>8} {'ms':>9} {'± ms':>7} {'/ floor':>8}")
for depth in sorted({int(p.stem.split("-")[1]) for p in work.glob("depth-*.json")}):
    results = {}
    for report in work.glob(f"depth-{depth}-*.json"):
        results.update({r["command"]: r for r in json.loads(report.read_text())["results"]})
    floor = results["floor"]["mean"]
    for name in ("floor", "zamblix", "convmv", "rename"):
        r = results[name]
        print(f"{depth:>5} {name:>8} {r['mean']*1000:9.1f} {r['stddev']*1000:7.1f} {r['mean']/floor:8.2f}")
print("floor: readdir, then fstatat and renameat2(RENAME_NOREPLACE) a file, then readdir;\n"
      "zamblix: the program without its window, listing the folder and converting it;\n"
      "convmv from cp866 and Perl's rename with the same rule, for scale.")
PYTHON

"$make_folder" "$shallow" "$million"
echo "Peak memory, $million files listed and converted without a window:" \
  "$("$build/bench/zamblix_headless" --peak "$shallow/") KiB"

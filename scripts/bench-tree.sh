#!/usr/bin/env bash
# zamblix-convert --apply -r over a tree of FILES files in 10,100 folders
# (make_legacy_tree: every other name, folder or file, in the DOS layout),
# each run on a fresh tree, side by side with the floor of the same job
# (tree_floor: readdir a folder, renameat2 each legacy name, the folder after
# its contents) and convmv -r doing its own job; wall time and peak memory of
# each, the median of RUNS runs. convmv runs only up to CONVMV_FILES files
# (default: all), as it takes minutes a million.
# Usage: scripts/bench-tree.sh BUILD_DIR [FILES] [RUNS]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [FILES] [RUNS]}
files=${2:-1000000}
runs=${3:-3}
convmv_files=${CONVMV_FILES:-$files}
work=$(mktemp -d /tmp/zamblix-tree-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"

# Runs COMMAND... on a fresh tree; appends "seconds kilobytes" to REPORT.
time_one() {  # REPORT COMMAND...
  local report=$1
  shift
  rm -rf "$tree"
  "$build/bench/make_legacy_tree" "$tree" "$files"
  sync
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || {
    [ $? -eq 1 ] || { cat "$work/err"; exit 1; }  # 1: names left (convmv's taken ones)
  }
  cat "$work/time" >>"$report"
}

echo "== $files files in 10,100 folders, $runs runs each; load: $(cut -d' ' -f1-3 /proc/loadavg)"
programs=(floor zamblix-convert)
[ "$files" -le "$convmv_files" ] && programs+=(convmv)
for run in $(seq "$runs"); do
  time_one "$work/floor" "$build/bench/tree_floor" "$tree"
  time_one "$work/zamblix-convert" "$build/tools/zamblix-convert/zamblix-convert" --apply -r "$tree"
  echo "run $run: $(tail -1 "$work/out")"
  if [ "$files" -le "$convmv_files" ]; then
    time_one "$work/convmv" convmv -f cp866 -t utf-8 -r --notest --qfrom --qto "$tree"
  fi
done

python3 - "$work" "${programs[@]}" <<'PYTHON'
import statistics, sys, pathlib
work, programs = pathlib.Path(sys.argv[1]), sys.argv[2:]
def figures(name):
    rows = [line.split() for line in (work / name).read_text().splitlines()]
    return statistics.median(float(r[0]) for r in rows), max(int(r[1]) for r in rows)
floor = figures("floor")[0]
print(f"{'program':>16} {'seconds':>9} {'/ floor':>8} {'peak MB':>8}")
for name in programs:
    seconds, kilobytes = figures(name)
    print(f"{name:>16} {seconds:9.2f} {seconds / floor:8.2f} {kilobytes / 1024:8.1f}")
PYTHON

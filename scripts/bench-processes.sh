#!/usr/bin/env bash
# The whole job as whole processes, timed side by side over folders of legacy
# names at two depths: the program without its window, the floor (the system
# calls the job cannot do without), and two general renaming tools for scale.
# Then the program's peak memory over a million files.
# With FIGURES set, the figures the goals are set for are appended to that file.
# Usage: [FIGURES=FILE] scripts/bench-processes.sh BUILD_DIR [FILES] [RUNS]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [FILES] [RUNS]}
files=${2:-100000}
runs=${3:-10}
figures=${FIGURES:-/dev/null}
million=1000000
work=$(mktemp -d /tmp/zamblix-processes-XXXXXX)
trap 'rm -rf "$work"' EXIT

make_folder="$build/bench/make_legacy_folder"
# Folders nested so that their paths have 3 and 12 components.
shallow="$work/3"
deep="$work/3/4/5/6/7/8/9/10/11/12"
# Perl's rename, told what the program does: the rule, then Windows-1251 to UTF-8.
perl_rule='BEGIN { use Encode } tr/\x80-\xBF/\xC0-\xFF/; $_ = Encode::encode("UTF-8", Encode::decode("cp1251", $_))'

# The floor and the program run RUNS times each, by turns, so that both meet
# the same moments of a shared machine; the general tools, far slower, run
# twice with hyperfine, which is enough for scale.
time_by_turns() {  # FOLDER REPORT NAME COMMAND [NAME COMMAND]...
  local folder=$1 report=$2
  shift 2
  "$(dirname "$0")/time-by-turns.py" "$make_folder '$folder' $files" "$runs" "$report" "$@"
}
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
  time_by_turns "$folder" "$work/depth-$depth-ours.json" \
    floor "$build/bench/rename_floor '$folder'" \
    zamblix "$build/bench/zamblix_headless '$folder/'"
  time_commands "$folder" 2 "$work/depth-$depth-tools.json" \
    convmv "convmv -f cp866 -t utf-8 -r --notest --qfrom --qto '$folder'" \
    rename "find '$folder' -maxdepth 1 -type f -print0 | rename -0 -d '$perl_rule'"
done
# The job beside the floor twice more in the shallow folder: three runs of
# the ratio in all, since one run says little on a machine whose system
# calls vary by a fifth.
for round in 2 3; do
  echo "== $files legacy names, the floor and the program again ($round of 3)"
  time_by_turns "$shallow" "$work/round-$round.json" \
    floor "$build/bench/rename_floor '$shallow'" \
    zamblix "$build/bench/zamblix_headless '$shallow/'"
done

python3 - "$work" "$files" "$figures" <<'PYTHON'
import json, pathlib, sys
work, files, figures = pathlib.Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
print(f"\nWhole processes over {files:,} legacy names (mean ± sd of their runs)")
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

# The shallow folder's three rounds: the job's time and user time beside the floor's.
rounds = [json.loads((work / "depth-3-ours.json").read_text())["results"]]
rounds += [json.loads((work / f"round-{n}.json").read_text())["results"] for n in (2, 3)]
with open(figures, "a") as out:
    for results in rounds:
        r = {result["command"]: result for result in results}
        out.write(f"job_ratio {r['zamblix']['mean'] / r['floor']['mean']:.3f}\n")
        out.write(f"job_user_s {r['zamblix']['user']:.3f}\n")
        out.write(f"floor_user_s {r['floor']['user']:.3f}\n")
        out.write(f"job_user_beyond_s {r['zamblix']['user'] - r['floor']['user']:.3f}\n")
    tools = {r["command"]: r for r in json.loads((work / "depth-3-tools.json").read_text())["results"]}
    ours = {r["command"]: r for r in rounds[0]}
    out.write(f"convmv_ratio {tools['convmv']['mean'] / ours['zamblix']['mean']:.2f}\n")
PYTHON

"$make_folder" "$shallow" "$million"
peak=$("$build/bench/zamblix_headless" --peak "$shallow/")
echo "Peak memory, $million files listed and converted without a window: $peak KiB"
echo "headless_peak_kib $peak" >>"$figures"

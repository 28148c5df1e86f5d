#!/usr/bin/env python3
"""The figures `make bench` gathered, each beside the goal set for it.

Usage: scripts/bench-goals.py FIGURES
FIGURES holds lines "name value", appended by window_bench --figures=FILE and
by scripts/bench-processes.sh (FIGURES=FILE); a name may come more than once,
one line a run.
"""
import collections
import sys


def main(path):
    figures = collections.defaultdict(list)
    with open(path) as lines:
        for line in lines:
            name, value = line.split()
            figures[name].append(float(value))

    def each(name, form):
        values = figures.get(name)
        return ", ".join(form.format(v) for v in values) if values else "not measured"

    def worst(name, pick=max):
        values = figures.get(name)
        return pick(values) if values else None

    mib = 1024
    rows = [
        ("headless job / syscall floor, 100k (each run)", each("job_ratio", "{:.2f}x"),
         "<= 1.10x in every run", worst("job_ratio"), lambda v: v <= 1.10),
        ("user time of the job, 100k (floor's: " + each("floor_user_s", "{:.2f}") + " s)",
         each("job_user_s", "{:.2f} s"), "<= 0.08 s", worst("job_user_s"), lambda v: v <= 0.08),
        # This machine counts part of each system call as user time: the floor,
        # which does nothing else, shows it. The goal was set where the floor's
        # was 0.02 s, so the job's own share is held to the same 0.06 s.
        ("user time beyond the floor's, 100k (each run)", each("job_user_beyond_s", "{:.2f} s"),
         "<= 0.06 s", worst("job_user_beyond_s"), lambda v: v <= 0.06),
        ("window run / (bare + lookup), 100k", each("window_run_ratio", "{:.2f}x"), "<= 1.10x",
         worst("window_run_ratio"), lambda v: v <= 1.10),
        # Reading a million entries alone has cost this machine from under 0.3 s
        # to 0.6 s, from one day to the next: that time is set beside Browse's.
        ("Browse, 1M, through the window (a bare readdir pass: "
         + each("window_browse_readdir_ms", "{:.0f}") + " ms)",
         each("window_browse_ms", "{:.0f} ms"), "<= 500 ms", worst("window_browse_ms"),
         lambda v: v <= 500),
        ("peak memory, 1M, headless", each("headless_peak_kib", "{:,.0f} KiB"),
         "<= 64 MiB (65,536 KiB)", worst("headless_peak_kib"), lambda v: v <= 64 * mib),
        ("peak memory, 1M, through the window", each("window_peak_kib", "{:,.0f} KiB"),
         "<= 100 MiB (102,400 KiB)", worst("window_peak_kib"), lambda v: v <= 100 * mib),
        ("convmv / the job, for scale", each("convmv_ratio", "{:.1f}x"), "> 1x: keep the lead",
         worst("convmv_ratio", min), lambda v: v > 1),
    ]
    width = max(len(row[0]) for row in rows)
    figure_width = max(len(row[1]) for row in rows)
    print("\nThe figures beside their goals")
    print(f"{'what':<{width}}  {'figure':<{figure_width}}  {'goal':<24}  met")
    for what, figure, goal, value, met in rows:
        verdict = "-" if value is None else ("yes" if met(value) else "NO")
        print(f"{what:<{width}}  {figure:<{figure_width}}  {goal:<24}  {verdict}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])

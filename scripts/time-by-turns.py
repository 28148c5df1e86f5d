#!/usr/bin/env python3
"""Times commands by turns, a run of each in every round, each run after PREPARE.

Usage: scripts/time-by-turns.py PREPARE RUNS REPORT NAME COMMAND [NAME COMMAND]...

On a shared machine a core's speed can change by half within minutes: all the
runs of one command, then all of the other's, would time each in different
weather, and their ratio would say more about the neighbours than about them.
Taken by turns, each round's runs meet the same weather, and every other round
goes the other way round, so that neither command always follows the other.
One warm-up round comes first and is not counted.

PREPARE runs through the shell, as hyperfine's --prepare does; each COMMAND is
split as the shell would and run without one, so it holds no pipes.

REPORT is written as hyperfine's --export-json writes it (command, mean,
stddev, user, system, times), so that its readers read either.
"""
import json
import os
import shlex
import statistics
import subprocess
import sys
import time


def run_once(argv):
    """Wall, user and system seconds of one run of argv, which must succeed."""
    started = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    exit_code = os.waitstatus_to_exitcode(status)
    process.returncode = exit_code  # collected here, not through the Popen
    if exit_code != 0:
        sys.exit(f"{shlex.join(argv)} failed with exit code {exit_code}")
    return wall, usage.ru_utime, usage.ru_stime


def main(prepare, runs, report, pairs):
    commands = [(pairs[i], shlex.split(pairs[i + 1])) for i in range(0, len(pairs), 2)]
    timed = {name: [] for name, _ in commands}
    for round_number in range(runs + 1):
        in_turn = commands if round_number % 2 == 0 else commands[::-1]
        for name, argv in in_turn:
            if subprocess.run(prepare, shell=True, stdout=subprocess.DEVNULL).returncode != 0:
                sys.exit(f"{prepare} failed")
            measured = run_once(argv)
            if round_number > 0:
                timed[name].append(measured)
    results = []
    for name, argv in commands:
        walls = [wall for wall, _, _ in timed[name]]
        results.append({
            "command": name,
            "mean": statistics.mean(walls),
            "stddev": statistics.stdev(walls) if len(walls) > 1 else 0.0,
            "user": statistics.mean(user for _, user, _ in timed[name]),
            "system": statistics.mean(system for _, _, system in timed[name]),
            "times": walls,
        })
    with open(report, "w") as out:
        json.dump({"results": results}, out, indent=1)


if __name__ == "__main__":
    if len(sys.argv) < 6 or len(sys.argv) % 2 != 0 or not sys.argv[2].isdigit() \
            or int(sys.argv[2]) < 1:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:])

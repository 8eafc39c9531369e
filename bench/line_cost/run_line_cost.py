#!/usr/bin/env python3
"""What the late-reply rules cost, against the earlier libraries.

Runs the line cost benchmark programs (name=path, one per library) in turn,
round after round, with the order rotated every round, so that the machine's
load falls on all of them alike; every verdict is the median of the per-round
ratios. The build writes run_line_cost.sh, which passes the programs:

    build/release/bench/line_cost/run_line_cost.sh [--rounds N] [--stress-seconds S] [--healthy-reads R]

Verdicts (exit code 1 when one fails):
- stress, a spoilt reply every 20 ms and every 100 ms: today's library gets at
  least 0.8 x the successful responses per minute of "before_suspicion";
- healthy line: today's reads take at most 1.02 x the time of
  "before_reply_checks";
- no program ever reports a wrong value.
"""
import argparse
import os
import statistics
import subprocess
import sys

STRESS_FAULT_PERIODS_MS = (20, 100)
STRESS_BASELINE = "before_suspicion"
STRESS_LEAST_RATIO = 0.8
HEALTHY_BASELINE = "before_reply_checks"
HEALTHY_MOST_RATIO = 1.02


def run(path, *args):
    """The key=value pairs a program printed; exits on a failed run."""
    done = subprocess.run([path, *map(str, args)], capture_output=True, text=True, timeout=900)
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        sys.exit(f"{os.path.basename(path)} {' '.join(map(str, args))} failed ({done.returncode})")
    pairs = dict(item.split("=", 1) for item in done.stdout.split())
    return {key: float(value) for key, value in pairs.items()}


def rotated(items, by):
    by %= len(items)
    return items[by:] + items[:by]


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("programs", nargs="+", help="name=path of each library's program ('now' is today's)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--stress-seconds", type=int, default=30)
    parser.add_argument("--healthy-reads", type=int, default=3000)
    parser.add_argument("--only", choices=("stress", "healthy"), help="run one of the two measurements")
    options = parser.parse_args()
    programs = dict(entry.split("=", 1) for entry in options.programs)
    names = sorted(programs)
    for needed in ("now", STRESS_BASELINE, HEALTHY_BASELINE):
        if needed not in programs:
            sys.exit(f"no program for {needed}")

    print(f"{options.rounds} rounds; start: {load()}", flush=True)
    stress = {(period, name): [] for period in STRESS_FAULT_PERIODS_MS for name in names}
    healthy = {name: [] for name in names}
    wrong = 0
    for round_number in range(options.rounds):
        for period in STRESS_FAULT_PERIODS_MS if options.only != "healthy" else ():
            for name in rotated(names, round_number):
                figures = run(programs[name], "stress", period, options.stress_seconds)
                stress[(period, name)].append(figures["per_minute"])
                wrong += int(figures["wrong"])
                print(f"round {round_number + 1} stress every {period} ms {name:20} "
                      f"{figures['per_minute']:8.1f} successes/min ({int(figures['successes'])} ok, "
                      f"{int(figures['failures'])} failed, {int(figures['wrong'])} wrong, "
                      f"{int(figures['faults'])} faults)", flush=True)
        for name in rotated(names, round_number) if options.only != "stress" else ():
            figures = run(programs[name], "healthy", options.healthy_reads)
            healthy[name].append(figures["seconds"])
            print(f"round {round_number + 1} healthy {name:20} {figures['seconds']:.4f} s "
                  f"for {options.healthy_reads} reads", flush=True)
    print(f"end: {load()}")

    failed = False
    for period in STRESS_FAULT_PERIODS_MS if options.only != "healthy" else ():
        ratios = [now / max(then, 1e-9) for now, then in zip(stress[(period, "now")], stress[(period, STRESS_BASELINE)])]
        ratio = statistics.median(ratios)
        verdict = "ok" if ratio >= STRESS_LEAST_RATIO else "MISSED"
        failed |= ratio < STRESS_LEAST_RATIO
        medians = ", ".join(f"{name} {statistics.median(stress[(period, name)]):.1f}" for name in names)
        print(f"stress every {period} ms: successes/min medians {medians}; "
              f"now / {STRESS_BASELINE} median of the rounds {ratio:.3f} (goal >= {STRESS_LEAST_RATIO}) {verdict}")
    if options.only != "stress":
        ratios = [now / then for now, then in zip(healthy["now"], healthy[HEALTHY_BASELINE])]
        ratio = statistics.median(ratios)
        verdict = "ok" if ratio <= HEALTHY_MOST_RATIO else "MISSED"
        failed |= ratio > HEALTHY_MOST_RATIO
        medians = ", ".join(f"{name} {statistics.median(healthy[name]) / options.healthy_reads * 1e6:.1f} us/read"
                            for name in names)
        print(f"healthy: {medians}; now / {HEALTHY_BASELINE} time, median of the rounds {ratio:.4f} "
              f"(goal <= {HEALTHY_MOST_RATIO}) {verdict}")
    print(f"wrong values: {wrong}")
    return 1 if failed or wrong else 0


if __name__ == "__main__":
    sys.exit(main())

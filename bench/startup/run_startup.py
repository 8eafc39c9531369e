#!/usr/bin/env python3
"""Start to first frame: the program against an empty Qt window.

Starts the program and the empty window of this folder in pairs (the order
alternating from pair to pair, so the machine's load falls on both alike),
each with CALVORA_REPORT_FIRST_FRAME set, and times each start from just
before the process is made to the line "first frame" on its standard output,
printed once its main window's first exposure is painted. Both run on the
same display and platform plugin (xcb, on an Xvfb server of the benchmark's
own) with the same environment: a fresh, empty home, settings,
cache and runtime directory for every start, so no start finds what an
earlier one left.

    build/release/bench/startup/run_startup.sh [--pairs N] [--goal RATIO]

Prints every pair, the medians and their ratio, and the load average before
and after; exits 1 when the ratio of the medians is above the goal.
"""
import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

LINE = b"first frame\n"
START_TIMEOUT_S = 30


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def environment(root):
    env = dict(os.environ)
    for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
        path = os.path.join(root, name.lower())
        os.makedirs(path, mode=0o700)
        env[name] = path
    env["QT_QPA_PLATFORM"] = "xcb"
    env["CALVORA_REPORT_FIRST_FRAME"] = "1"
    return env


def cpu_ms(pid):
    """The processor time all threads of `pid` have used so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
            total += int(stat.read().split()[0])
    return total / 1e6


def first_frame_ms(path):
    """Milliseconds from the start of `path` to its first frame, and the
    processor time it used until then."""
    root = tempfile.mkdtemp(prefix="calvora-start-")
    try:
        env = environment(root)
        started = time.perf_counter()
        errors = open(os.path.join(root, "stderr"), "w+b")
        child = subprocess.Popen([path], env=env, cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=errors, start_new_session=True)
        try:
            line = read_line(child)
            shown = time.perf_counter()
            used = cpu_ms(child.pid) if line == LINE else 0.0
        finally:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
        if line != LINE:
            errors.seek(0)
            sys.exit(f"{path} ended without showing a window (read {line!r}, exit {child.returncode}):\n"
                     + errors.read().decode(errors="replace"))
        return (shown - started) * 1000.0, used
    finally:
        shutil.rmtree(root, ignore_errors=True)


def read_line(child):
    """The first line of the child's output, or what came before it ended."""
    deadline = time.monotonic() + START_TIMEOUT_S
    fd = child.stdout.fileno()
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            return line
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 256)
        if not chunk:
            return line
        line += chunk
    return line


def start_display():
    """An Xvfb server on a display number it picked itself, and its name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
                               "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as answer:
        number = answer.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--empty", required=True)
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--goal", type=float, default=1.5)
    args = parser.parse_args()
    if args.pairs < 1:
        sys.exit("--pairs must be at least 1")

    server, display = start_display()
    os.environ["DISPLAY"] = display
    try:
        return measure(args)
    finally:
        server.terminate()
        server.wait()


def measure(args):
    print(load(), "(before)")
    # One start of each, not counted: the libraries come into the page cache.
    first_frame_ms(args.empty)
    first_frame_ms(args.program)
    program, empty, ratios, program_cpu, empty_cpu = [], [], [], [], []
    for pair in range(args.pairs):
        if pair % 2 == 0:
            p, pc = first_frame_ms(args.program)
            e, ec = first_frame_ms(args.empty)
        else:
            e, ec = first_frame_ms(args.empty)
            p, pc = first_frame_ms(args.program)
        program.append(p)
        empty.append(e)
        ratios.append(p / e)
        program_cpu.append(pc)
        empty_cpu.append(ec)
        print(f"pair {pair + 1:2d}: program {p:7.1f} ms  empty window {e:7.1f} ms  ratio {p / e:5.2f}   "
              f"(processor time {pc:6.1f} / {ec:6.1f} ms)")
    ratio = statistics.median(program) / statistics.median(empty)
    print(load(), "(after)")
    print(f"median of {args.pairs} pairs: program {statistics.median(program):.1f} ms, "
          f"empty window {statistics.median(empty):.1f} ms")
    # Less moved by a busy machine than the time on the clock, but blind to
    # waiting for the display: a figure beside the verdict, not the verdict.
    print(f"processor time until the first frame, medians: program {statistics.median(program_cpu):.1f} ms, "
          f"empty window {statistics.median(empty_cpu):.1f} ms, ratio "
          f"{statistics.median(program_cpu) / statistics.median(empty_cpu):.2f}")
    print(f"ratio of the medians {ratio:.2f} (median of the pairs' ratios {statistics.median(ratios):.2f}, "
          f"range {min(ratios):.2f}-{max(ratios):.2f}); goal at most {args.goal:.2f}")
    return 0 if ratio <= args.goal else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times window programs from launch to their first complete paint, in
alternating runs on the X display in $DISPLAY.

The first paint is over when the program's windows have been damaged (drawn
into) and then stay quiet for --quiet seconds; its time is that of the last
damage event. Also reported per program: the processor time it took up to
then (from /proc/PID/schedstat, in nanoseconds, so it holds on a loaded
machine where the wall-clock time mostly measures the others), peak resident
memory (VmHWM) once painted, and, in its first few runs, the processor time
it uses while idle afterwards.

    first_paint.py --runs 20 NAME=PROGRAM NAME=PROGRAM [NAME=PROGRAM ...]

PROGRAM is a command line (split as the shell would, without one). The
programs take turns in each run, in an order that rotates from run to run;
the ratios are of the first program's medians to each of the others'. On a
shared or virtual machine one program's times vary by half and more from run
to run, so each ratio comes with a 95 % interval, from resampling the runs
(bootstrap): a ratio tells only as much as its interval is narrow.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import select
import shlex
import statistics
import struct
import subprocess
import sys
import time

CREATE_NOTIFY, MAP_NOTIFY = 16, 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_RAW_RECTANGLES = 0

xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
# A damage object may outlive its window; errors about it are not ours to report.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
xlib.XSetErrorHandler(ERROR_HANDLER)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def cpu_ms(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e6


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_once(display, root, damage_base, program, quiet, idle):
    event = ctypes.create_string_buffer(192)
    start = time.monotonic()
    process = subprocess.Popen(shlex.split(program), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    mapped = last_damage = None
    fd = xlib.XConnectionNumber(display)
    deadline = start + 20
    while time.monotonic() < deadline:
        while xlib.XPending(display):
            xlib.XNextEvent(display, event)
            now = time.monotonic()
            kind = struct.unpack_from("i", event.raw, 0)[0]
            if kind == CREATE_NOTIFY:
                window = struct.unpack_from("L", event.raw, 40)[0]
                xdamage.XDamageCreate(display, window, DAMAGE_REPORT_RAW_RECTANGLES)
                xlib.XFlush(display)
            elif kind == MAP_NOTIFY and mapped is None:
                mapped = now
            elif kind == damage_base:
                last_damage = now
        if last_damage is not None and time.monotonic() - last_damage >= quiet:
            break
        select.select([fd], [], [], 0.02)
    if last_damage is None:
        process.kill()
        raise RuntimeError(f"{program}: no paint seen")
    peak = peak_rss_kib(process.pid)
    used = cpu_ms(process.pid)
    before = cpu_ticks(process.pid)
    time.sleep(idle)
    idle_ticks = cpu_ticks(process.pid) - before
    process.terminate()
    process.wait()
    xlib.XSync(display, 1)  # drop what the closing windows sent
    return (mapped - start) * 1000, (last_damage - start) * 1000, used, peak, idle_ticks


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--quiet", type=float, default=0.3, help="seconds without damage that end a paint")
    parser.add_argument("--idle", type=float, default=2.0, help="seconds of idle time measured")
    parser.add_argument("--idle-runs", type=int, default=3, help="runs of each program whose idle time is measured")
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    args = parser.parse_args()
    programs = [p.split("=", 1) for p in args.programs]

    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("first_paint.py: cannot open the display")
    base, error = ctypes.c_int(), ctypes.c_int()
    if not xdamage.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(error)):
        sys.exit("first_paint.py: the X server has no DAMAGE extension")
    root = xlib.XDefaultRootWindow(display)
    xlib.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    xlib.XSync(display, 1)

    results = {name: [] for name, _ in programs}
    run_once(display, root, base.value, programs[0][1], args.quiet, 0.1)  # warm the caches
    if len(programs) < 2:
        sys.exit("first_paint.py: two programs or more")
    for run in range(args.runs):
        shift = run % len(programs)
        order = programs[shift:] + programs[:shift]
        if (run // len(programs)) % 2:
            order = order[::-1]
        for name, program in order:
            idle = args.idle if run < args.idle_runs else 0
            results[name].append(run_once(display, root, base.value, program, args.quiet, idle))

    print(f"{args.runs} alternating runs each; medians (min .. max)")
    print(f"{'program':>16} {'mapped ms':>24} {'painted ms':>24} {'processor ms':>24} {'peak RSS KiB':>26} "
          f"{'idle ticks':>11}")
    medians = {}
    for name, rows in results.items():
        columns = list(zip(*rows))
        medians[name] = [statistics.median(c) for c in columns]
        cells = [f"{statistics.median(c):8.1f} ({min(c):6.1f} ..{max(c):6.1f})" for c in columns[:3]]
        cells.append(f"{statistics.median(columns[3]):8.0f} ({min(columns[3]):7.0f} ..{max(columns[3]):7.0f})")
        print(f"{name:>16} {cells[0]:>24} {cells[1]:>24} {cells[2]:>24} {cells[3]:>26} {max(columns[4]):>11}")
    first = programs[0][0]
    for second, _ in programs[1:]:
        painted = ratio_with_interval(results[first], results[second], 1)
        used = ratio_with_interval(results[first], results[second], 2)
        print(f"ratio {first}/{second}: painted {painted}, processor time {used}, "
              f"peak memory {medians[first][3] / medians[second][3]:.3f}")


def ratio_with_interval(first, second, column, resamples=2000):
    """The ratio of the medians of one column, with its 95 % bootstrap interval
    over the runs (a run's two rows are resampled together)."""
    def ratio(rows):
        return statistics.median(a[column] for a, _ in rows) / statistics.median(b[column] for _, b in rows)
    pairs = list(zip(first, second))
    draw = random.Random(1)  # the same interval for the same times
    spread = sorted(ratio(draw.choices(pairs, k=len(pairs))) for _ in range(resamples))
    low, high = spread[int(0.025 * resamples)], spread[int(0.975 * resamples) - 1]
    return f"{ratio(pairs):.3f} (95 % {low:.3f} .. {high:.3f})"


if __name__ == "__main__":
    main()

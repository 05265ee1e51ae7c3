#!/usr/bin/env python3
"""Title frames: the longest frame of the title's first seconds, in a fresh
process, off-screen and in a window under a private Xvfb.

Each run starts dreadmoor with --frame-times (every frame's wall time and
the main thread's CPU time since the frame before, printed as it is shown)
and lets it show FRAMES frames;
the title is the second frame, so frames 3 onwards are the title running,
while the sheets it does not draw get their GPU copies. Reported per surface
over REPS runs (alternating the surfaces, and the programs when several are
given with --game, e.g. a build before a change and one after it, so that
the machine's load falls on all alike): the longest of those frames in wall
time and in the main thread's CPU time (median, min, max; the CPU time is
the work a frame did, which a loaded machine disturbs far less than the
wall time, where a frame also waits for a core), the frame it was, and how
many frames took longer than two 60 Hz refreshes (33 ms) of wall time. In a window the frames are paced to the
display's rate, so a frame's time is at least a refresh; off-screen they are
not paced, so a frame's time is the work it did.

    bench/title_frames.py [--build build-rel] [--reps 5] [--frames 180] [--game PROGRAM ...]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from launch import ROOT, Xvfb  # noqa: E402

TITLE_FRAME = 2
SLOW_MS = 33.3
LINE = re.compile(r"^frame (\d+) took ([0-9.]+) ms \(main thread CPU ([0-9.]+) ms\)$")


def frame_times(command, env):
    """{frame number: (wall ms, main thread CPU ms)} printed by one run to its end."""
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=300)
    times = {}
    for line in done.stdout.decode(errors="replace").splitlines():
        match = LINE.match(line.strip())
        if match:
            times[int(match.group(1))] = (float(match.group(2)), float(match.group(3)))
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--frames", type=int, default=180)
    parser.add_argument("--game", action="append",
                        help="a program to run, repeatable (default: the build's dreadmoor)")
    args = parser.parse_args()

    games = args.game or [os.path.join(os.path.abspath(args.build), "game", "dreadmoor")]
    for game in games:
        if not os.path.exists(game):
            sys.exit("title_frames.py: %s is missing; build dreadmoor and kite_assets" % game)

    work = tempfile.mkdtemp(prefix="kite-title-frames-")
    xvfb = None
    try:
        xvfb = Xvfb()
        env = dict(os.environ, ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS", "null"))
        env.pop("DISPLAY", None)
        kinds = [("off-screen", "--offscreen", env), ("window", "--window", dict(env, DISPLAY=xvfb.display))]
        surfaces = []
        for game in games:
            label = os.path.basename(game) + ", " if len(games) > 1 else ""
            surfaces += [(label + kind, flag, run_env, game) for kind, flag, run_env in kinds]
        longest = {name: [] for name, _, _, _ in surfaces}
        load_before = os.getloadavg()
        for rep in range(args.reps):
            # Rotated each round, so that no run always follows another.
            shift = rep % len(surfaces)
            order = surfaces[shift:] + surfaces[:shift]
            for name, flag, run_env, game in order:
                data = tempfile.mkdtemp(prefix="d", dir=work)
                times = frame_times([game, flag, "--data=" + data, "--frames=%d" % args.frames,
                                     "--frame-times=%d" % args.frames], run_env)
                title = {n: t for n, t in times.items() if n > TITLE_FRAME}
                if len(title) < args.frames - TITLE_FRAME:
                    sys.exit("title_frames.py: %s printed %d of %d frame times" % (name, len(times), args.frames))
                worst = max(title, key=lambda n: title[n][0])
                busiest = max(title, key=lambda n: title[n][1])
                slow = sum(1 for wall, _ in title.values() if wall > SLOW_MS)
                longest[name].append((title[worst][0], title[busiest][1], slow))
                print("  run %d, %-28s longest %7.1f ms (frame %d), most CPU %7.1f ms (frame %d), "
                      "%d frames over %.0f ms" % (rep + 1, name, title[worst][0], worst, title[busiest][1], busiest,
                                                  slow, SLOW_MS), flush=True)
        load_after = os.getloadavg()
        print("Longest title frame (frames %d to %d), median of %d (min, max):" %
              (TITLE_FRAME + 1, args.frames, args.reps))
        for name, _, _, _ in surfaces:
            walls = sorted(wall for wall, _, _ in longest[name])
            cpus = sorted(cpu for _, cpu, _ in longest[name])
            print("  %-28s wall %7.1f ms (min %.1f, max %.1f), main thread CPU %7.1f ms (min %.1f, max %.1f); "
                  "frames over %.0f ms per run: %s" %
                  (name, statistics.median(walls), walls[0], walls[-1], statistics.median(cpus), cpus[0], cpus[-1],
                   SLOW_MS, ", ".join(str(slow) for _, _, slow in longest[name])))
        print("Load average (1, 5, 15 min): before %.1f %.1f %.1f, after %.1f %.1f %.1f; %d cores" %
              (load_before + load_after + (os.cpu_count(),)))
    finally:
        if xvfb:
            xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

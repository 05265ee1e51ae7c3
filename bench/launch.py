#!/usr/bin/env python3
"""Launch benchmark: wall time from exec to a program's first useful frame.

Programs, each run REPS times, interleaved round by round so that the
machine's load falls on all of them alike:

  game, off-screen    dreadmoor --offscreen, to the first frame of the title
  game, window        dreadmoor --window under a private Xvfb, likewise
  picture, off-screen the engine's plain one-picture program
                      (bench_launch --picture-program), to its second frame
  picture, window     the same in a window
  LOVE, window        a minimal LOVE 11 program showing one picture
                      (bench/love_picture), to its second frame

Each program prints a line as the frame in question is shown (the engine's
--mark-frame, the LOVE program's own line); the time is taken when that line
arrives, from just before the exec, together with the CPU time the program
has used by then (all its threads, from /proc; 10 ms steps), which the
machine's load disturbs far less. Then the program is stopped.

After the rounds, the peak resident memory (VmHWM) of the shipped
play-through off-screen (game/demo/playthrough.txt), sampled along the way,
and of the LOVE window showing its picture for 600 frames.

    bench/launch.py [--build build-rel] [--reps 7]

Needs the build's dreadmoor, bench_launch and kite_assetgen, Xvfb and LOVE
(Debian's `love`; installed when missing and the script runs as root).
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The title menu is the second frame the game shows (the loading picture is
# the first).
GAME_TITLE_FRAME = 2
TIMEOUT_S = 120.0


def ensure_love():
    if shutil.which("love"):
        return
    if os.geteuid() != 0:
        sys.exit("launch.py: LOVE (the Debian package love) is missing; install it")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "install", "-y", "-qq", "love"], check=True, env=env)


class Xvfb:
    """A private X server on a display number it picks itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                sys.exit("launch.py: Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time (user and system, every thread) the process has used so far."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except (OSError, IndexError, ValueError):
        return float("nan")


def time_to_mark(command, env, mark):
    """(seconds from just before the exec until `mark` arrives on stdout,
    CPU seconds the program had used by then)."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seen = None
    cpu = None
    buffered = b""
    try:
        while seen is None:
            left = TIMEOUT_S - (time.monotonic() - start)
            if left <= 0:
                break
            ready, _, _ = select.select([process.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk:
                break
            now = time.monotonic()
            buffered += chunk
            if mark.encode() in buffered:
                seen = now - start
                cpu = cpu_seconds(process.pid)
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if seen is None:
        sys.exit("launch.py: %s never printed %r" % (command[0], mark))
    return seen, cpu


def run_for_peak(command, env):
    """Runs to the end; returns (peak resident MB from the kernel, RSS samples)."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = []
    status = "/proc/%d/status" % process.pid
    while True:
        pid, _, usage = os.wait4(process.pid, os.WNOHANG)
        if pid == process.pid:
            process.returncode = 0  # reaped here, not by Popen
            return usage.ru_maxrss / 1024.0, samples
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        samples.append(int(line.split()[1]) / 1024.0)
        except OSError:
            pass
        time.sleep(0.05)


def describe(values):
    values = sorted(values)
    return "%7.3f s  (min %.3f, max %.3f)" % (statistics.median(values), values[0], values[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    parser.add_argument("--reps", type=int, default=7)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    game = os.path.join(build, "game", "dreadmoor")
    picture = os.path.join(build, "bench", "bench_launch")
    assetgen = os.path.join(build, "tools", "assetgen", "kite_assetgen")
    resources = os.path.join(build, "Resources")
    for path in (game, picture, assetgen, resources):
        if not os.path.exists(path):
            sys.exit("launch.py: %s is missing; build dreadmoor, bench_launch and kite_assets" % path)
    ensure_love()

    work = tempfile.mkdtemp(prefix="kite-launch-")
    xvfb = None
    try:
        # The LOVE program's picture: the title picture the game and the
        # engine's picture program show, as a PNG (LOVE reads no PVR).
        previews = os.path.join(work, "previews")
        subprocess.run([assetgen, "--output=" + os.path.join(work, "assets"), "--only=ui_main.pvr",
                        "--previews=" + previews], check=True, stdout=subprocess.DEVNULL)
        love_picture = os.path.join(previews, "ui_main.png")

        xvfb = Xvfb()
        env = dict(os.environ, ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS", "null"))
        env.pop("DISPLAY", None)
        window_env = dict(env, DISPLAY=xvfb.display)
        love_dir = os.path.join(ROOT, "bench", "love_picture")

        def data(name):
            folder = tempfile.mkdtemp(prefix=name, dir=work)
            return "--data=" + folder

        game_mark = ["--frames=%d" % (GAME_TITLE_FRAME + 1), "--mark-frame=%d" % GAME_TITLE_FRAME]
        programs = [
            ("game, off-screen", lambda: ([game, "--offscreen", data("g")] + game_mark, env,
                                          "frame %d shown" % GAME_TITLE_FRAME)),
            ("game, window", lambda: ([game, "--window", data("w")] + game_mark, window_env,
                                      "frame %d shown" % GAME_TITLE_FRAME)),
            ("picture, off-screen", lambda: ([picture, "--picture-program", "--offscreen", "--frames=3",
                                              "--mark-frame=2"], env, "frame 2 shown")),
            ("picture, window", lambda: ([picture, "--picture-program", "--window", "--frames=3",
                                          "--mark-frame=2"], window_env, "frame 2 shown")),
            ("LOVE, window", lambda: (["love", love_dir, love_picture], window_env, "frame 2 shown")),
        ]
        times = {name: [] for name, _ in programs}
        cpus = {name: [] for name, _ in programs}
        load_before = os.getloadavg()
        for rep in range(args.reps):
            # Rotated each round, so that no program always follows another.
            order = programs[rep % len(programs):] + programs[:rep % len(programs)]
            for name, make in order:
                command, run_env, mark = make()
                seconds, cpu = time_to_mark(command, run_env, mark)
                times[name].append(seconds)
                cpus[name].append(cpu)
        load_after = os.getloadavg()

        playthrough = os.path.join(ROOT, "game", "demo", "playthrough.txt")
        game_peak, game_samples = run_for_peak(
            [game, "--offscreen", data("p"), "--touch-script=" + playthrough, "--frames=6000"], env)
        love_peak, _ = run_for_peak(["love", love_dir, love_picture, "600"], window_env)
        load_end = os.getloadavg()

        print("Launch, exec to the frame shown; median of %d (min, max), interleaved:" % args.reps)
        print("  %-20s %-36s %s" % ("", "wall time", "CPU time by then (all threads)"))
        for name, _ in programs:
            print("  %-20s %-36s %s" % (name, describe(times[name]), describe(cpus[name])))
        love = statistics.median(times["LOVE, window"])
        love_cpu = statistics.median(cpus["LOVE, window"])
        for name in ("game, off-screen", "game, window"):
            print("  %s / LOVE's second frame: wall %.2f, CPU %.2f" %
                  (name, statistics.median(times[name]) / love, statistics.median(cpus[name]) / love_cpu))
        print("Peak resident memory: play-through off-screen %.1f MB, LOVE window %.1f MB" %
              (game_peak, love_peak))
        if game_samples:
            quarter = max(1, len(game_samples) // 4)
            print("  play-through resident memory by quarter of the run (max MB): %s" %
                  ", ".join("%.1f" % max(game_samples[i:i + quarter])
                            for i in range(0, len(game_samples), quarter)))
        print("Load average (1, 5, 15 min): before %.1f %.1f %.1f, after the rounds %.1f %.1f %.1f, "
              "at the end %.1f %.1f %.1f; %d cores" % (load_before + load_after + load_end + (os.cpu_count(),)))
    finally:
        if xvfb:
            xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The busiest wave in a window beside LOVE drawing the same fill.

Rounds of four runs, interleaved so that the machine's load falls on all
alike, each in its own Xvfb (1024 x 768, depth 24) with Mesa's software GL
on two rasterizer threads:

  LOVE, default     the reference: LOVE 11 (bench/love_busiest_wave) on its
                    default context (desktop OpenGL through GLX)
  game, fastest     bench/window_busiest_wave.sh with the window's context
                    made the game's default way (GLX where the X server makes
                    OpenGL ES 2.0 contexts, as Mesa's does)
  LOVE, ES          the same LOVE program on an OpenGL ES context (GLX)
  game, EGL         bench/window_busiest_wave.sh with the context through EGL

The LOVE program draws the game's stage background, opaque, then FILL
moving frames of the game's play sheet (the busiest frames' mix: 15 zombie
bodies, 3 player parts and 542 small frames: 460 of blood, 30 pellets, 10
shells, 24 body parts, 3 heads, 15 HUD icons) with premultiplied alpha, without vsync, and
reports its frame rate over the measured frames. The game reports its frame
rate over its busiest frames (fps_busiest; paced at 60 a second).

Goal per round: the game, fastest way, shows at least 57 frames a second
where the reference reaches 72 or more, and otherwise at least 0.8 times the
reference's rate. Printed: each round, the medians with their spread, the
load before and after.

    taskset -c 6,7 bench/window_vs_love.py [--build build-rel] [--rounds 3]

Needs the build's bench_game_frame and kite_assetgen, Xvfb and LOVE (Debian's
`love`; installed when missing and the script runs as root).
"""

import argparse
import json
import os
import plistlib
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from launch import ROOT, ensure_love  # noqa: E402

FILL = 560
LOVE_WARM_UP = 120
LOVE_MEASURED = 600
SCREEN = "-screen 0 1024x768x24"
SOFTWARE_GL = {"LIBGL_ALWAYS_SOFTWARE": "1", "LP_NUM_THREADS": "2"}
GOAL_FPS, GOAL_WHERE_REFERENCE, GOAL_RATIO = 57.0, 72.0, 0.8


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def frame_mix(plist_path):
    """The sheet rectangles of the fill: {x, y, w, h, rotated} per sprite."""
    with open(plist_path, "rb") as f:
        frames = plistlib.load(f)["frames"]
    names = sorted(frames)

    def named(pattern):
        found = [n for n in names if re.fullmatch(pattern, n)]
        if not found:
            sys.exit("window_vs_love.py: the play sheet has no frame like %s" % pattern)
        return found

    def spread_over(candidates, count):
        return [candidates[i % len(candidates)] for i in range(count)]

    # As the busiest frames hold them: 15 zombie bodies, 3 player parts,
    # then 542 small frames, most of them blood.
    chosen = named(r"zombie\d_walk_upper_\d\d\.psd")[:15]
    chosen += [named(r"player_idle_%s_01\.psd" % part)[0] for part in ("body", "legs", "righthand")]
    small = (spread_over(named(r"fx_blood(drop|streak)\.psd"), 460) +
             spread_over(named(r"(fx_)?bullet\.psd"), 30) +
             spread_over(named(r"shotgun_shell\.psd"), 10) +
             spread_over(named(r"zombie\d_part\d\.psd"), 24) +
             spread_over(named(r"zombie\d_head\.psd"), 3) +
             spread_over(named(r"hud_bullets\.psd"), 10) + spread_over(named(r"hud_lives\.psd"), 3) +
             named(r"hud_grenades\.psd") + named(r"hud_pause\.psd"))
    chosen += small
    if len(chosen) != FILL:
        sys.exit("window_vs_love.py: the mix has %d frames, not %d" % (len(chosen), FILL))

    def rect(name):
        numbers = [int(float(v)) for v in re.findall(r"-?[0-9.]+", frames[name]["frame"])]
        return numbers + [bool(frames[name].get("rotated", False))]

    return [rect(name) for name in chosen]


def write_lua(rects, path):
    with open(path, "w") as f:
        f.write("return {\n")
        for x, y, w, h, rotated in rects:
            f.write("  {%d, %d, %d, %d, %s},\n" % (x, y, w, h, "true" if rotated else "false"))
        f.write("}\n")


def run_love(love_args, opengles):
    env = dict(os.environ, **SOFTWARE_GL)
    env.pop("DISPLAY", None)
    if opengles:
        env["LOVE_GRAPHICS_USE_OPENGLES"] = "1"
    out = subprocess.run(["xvfb-run", "-a", "-s", SCREEN, "love"] + love_args, env=env, check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    frames = re.search(r"^love frames (\d+) seconds ([0-9.]+)$", out, re.M)
    renderer = re.search(r"^love renderer (.*)$", out, re.M)
    if not frames:
        sys.exit("window_vs_love.py: LOVE printed no frame rate:\n" + out)
    return {"fps": int(frames.group(1)) / float(frames.group(2)),
            "renderer": renderer.group(1) if renderer else "?"}


def run_game(build, way, work, attempts=3):
    result = os.path.join(work, "game-%s.json" % way)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    for attempt in range(1, attempts + 1):
        subprocess.run([os.path.join(ROOT, "bench", "window_busiest_wave.sh"), build, way,
                        "--benchmark_out=" + result, "--benchmark_out_format=json"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        with open(result) as f:
            runs = json.load(f)["benchmarks"]
        # Now and then (about one window run in ten) the play field does not
        # fill within the episode's limit: nothing was measured, and the run
        # is made again, saying so.
        unfilled = len(runs) == 1 and "live-zombie cap" in runs[0].get("error_message", "")
        if not unfilled or attempt == attempts:
            break
        print("  (the %s window run's field never filled; run again)" % way, flush=True)
    if len(runs) != 1 or "fps_busiest" not in runs[0]:
        sys.exit("window_vs_love.py: the %s window run reported no frame rate: %s" % (way, runs))
    run = runs[0]
    return {"fps": run["fps_busiest"], "fps_all": run["fps_all"], "process_ms": run["process_ms"],
            "glx": run["context_glx"] == 1}


def spread(values):
    values = sorted(values)
    return "%6.1f (%.1f to %.1f)" % (statistics.median(values), values[0], values[-1])


def goal_met(game, reference):
    if reference >= GOAL_WHERE_REFERENCE:
        return game >= GOAL_FPS
    return game >= GOAL_RATIO * reference


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    assetgen = os.path.join(build, "tools", "assetgen", "kite_assetgen")
    for path in (os.path.join(build, "bench", "bench_game_frame"), assetgen):
        if not os.path.exists(path):
            sys.exit("window_vs_love.py: %s is missing; build bench_game_frame and kite_assetgen" % path)
    ensure_love()

    with tempfile.TemporaryDirectory(prefix="kite-window-love-") as work:
        # LOVE reads no PVR: the background and the sheet as PNG files (the
        # sheet with straight alpha; the LOVE program premultiplies it).
        assets, previews = os.path.join(work, "assets"), os.path.join(work, "previews")
        subprocess.run([assetgen, "--output=" + assets, "--only=playscreen1.pvr,game_sprites.plist",
                        "--previews=" + previews], check=True, stdout=subprocess.DEVNULL)
        rects = os.path.join(work, "frames.lua")
        write_lua(frame_mix(os.path.join(assets, "game_sprites.plist")), rects)
        love_args = [os.path.join(ROOT, "bench", "love_busiest_wave"), os.path.join(previews, "playscreen1.png"),
                     os.path.join(previews, "game_sprites.png"), rects, str(LOVE_WARM_UP), str(LOVE_MEASURED)]

        load_before = load()
        rounds = []
        for number in range(1, args.rounds + 1):
            r = {"load": load()}
            r["love"] = run_love(love_args, opengles=False)
            r["fastest"] = run_game(build, "fastest", work)
            r["love_es"] = run_love(love_args, opengles=True)
            r["egl"] = run_game(build, "egl", work)
            r["load"] += " / " + load()
            met = goal_met(r["fastest"]["fps"], r["love"]["fps"])
            rounds.append(r)
            print("round %d (load %s): LOVE %.1f, game %.1f (%s; all frames %.1f, process %.1f ms), "
                  "LOVE ES %.1f, game EGL %.1f (all frames %.1f, process %.1f ms): goal %s" %
                  (number, r["load"], r["love"]["fps"], r["fastest"]["fps"],
                   "GLX" if r["fastest"]["glx"] else "not GLX", r["fastest"]["fps_all"],
                   r["fastest"]["process_ms"], r["love_es"]["fps"], r["egl"]["fps"], r["egl"]["fps_all"],
                   r["egl"]["process_ms"], "met" if met else "NOT met"), flush=True)

        print("Frames a second, median of %d rounds (min to max):" % len(rounds))
        print("  LOVE, default context (%s)  %s" % (rounds[0]["love"]["renderer"],
                                                   spread([r["love"]["fps"] for r in rounds])))
        print("  LOVE, OpenGL ES (%s)       %s" % (rounds[0]["love_es"]["renderer"],
                                                  spread([r["love_es"]["fps"] for r in rounds])))
        print("  game, busiest frames, %s  %s" % ("GLX" if all(r["fastest"]["glx"] for r in rounds) else "fastest",
                                                  spread([r["fastest"]["fps"] for r in rounds])))
        print("  game, busiest frames, EGL   %s" % spread([r["egl"]["fps"] for r in rounds]))
        met = sum(goal_met(r["fastest"]["fps"], r["love"]["fps"]) for r in rounds)
        print("Goal met in %d of %d rounds. Load average (1, 5, 15 min): before %s, after %s; %d cores" %
              (met, len(rounds), load_before, load(), os.cpu_count()))
        return 0 if met == len(rounds) else 1


if __name__ == "__main__":
    sys.exit(main())

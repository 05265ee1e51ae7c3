#!/usr/bin/env bash
# Plays the game's busiest wave in a real window on a private Xvfb server
# with Mesa's software renderer on two rasterizer threads, and prints the
# frame rate the window showed (fps_busiest over the busiest frames, fps_all
# over the 300 measured frames) beside the CPU per frame, and the machine's
# load. Needs the `xvfb` package and a Release build of bench_game_frame:
#   bench/window_busiest_wave.sh [build folder, default build-rel]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-rel"}
bench="$build/bench/bench_game_frame"
[[ -x "$bench" ]] || { echo "window_busiest_wave: $bench is not built" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "window_busiest_wave: xvfb-run is missing (package xvfb)" >&2; exit 1; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1024x768x24" \
    env LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 "$bench" --benchmark_filter=BM_GameFrameInWindow
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

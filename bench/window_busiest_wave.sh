#!/usr/bin/env bash
# Plays the game's busiest wave in a real window on a private Xvfb server
# with Mesa's software renderer on two rasterizer threads, and prints the
# frame rate the window showed (fps_busiest over the busiest frames, fps_all
# over the 300 measured frames) beside the CPU per frame, and the machine's
# load. The window's GL context is made the fastest way (GLX where the X
# server makes OpenGL ES 2.0 contexts; context_glx says whether it did),
# through EGL, or each in turn (the default). Needs the `xvfb` package and
# a Release build of bench_game_frame:
#   bench/window_busiest_wave.sh [build folder, default build-rel] [fastest|egl|both] [benchmark options...]
# bench/window_vs_love.py runs it beside LÖVE drawing the same fill.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-rel"}
way=${2:-both}
shift $(($# < 2 ? $# : 2))
bench="$build/bench/bench_game_frame"
[[ -x "$bench" ]] || { echo "window_busiest_wave: $bench is not built" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "window_busiest_wave: xvfb-run is missing (package xvfb)" >&2; exit 1; }
case "$way" in
  fastest | egl) filter="BM_GameFrameInWindow/$way/" ;;
  both) filter="BM_GameFrameInWindow/" ;;
  *) echo "window_busiest_wave: the way is fastest, egl or both, not \"$way\"" >&2; exit 1 ;;
esac
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1024x768x24" \
    env LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 "$bench" --benchmark_filter="$filter" "$@"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

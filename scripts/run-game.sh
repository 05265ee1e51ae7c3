#!/usr/bin/env bash
# Sets up missing packages, builds the game and runs it: in a window when a
# display is present; otherwise off-screen, playing the shipped play-through
# (game/demo/playthrough.txt: title, stage 1, two waves of shots and
# grenades, pause, quit and continue, game over, back to the title; the
# script the play-through test checks) in a fresh temporary data folder (a
# player's saves stay untouched) and writing a screenshot every half second.
# The last line names the screenshots' folder.
# Extra arguments go to the program (see its --help), for example
# --device=tablet or --offscreen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target dreadmoor
game="$build/game/dreadmoor"

offscreen=1
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then offscreen=0; fi
for arg in "$@"; do
  case "$arg" in
    --offscreen) offscreen=1 ;;
    --window) offscreen=0 ;;
  esac
done

if ((offscreen == 0)); then
  exec "$game" "$@"
fi

run=$(mktemp -d "${TMPDIR:-/tmp}/dreadmoor-run.XXXXXX")
shots="$run/screenshots"
# No sound card is needed for pictures: OpenAL's silent output. The script
# ends with a quit, well before the frame limit.
ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$game" --offscreen --data="$run/data" \
  --touch-script="$root/game/demo/playthrough.txt" --frames=6000 \
  --screenshots="$shots" --screenshot-every=30 "$@"
echo "Screenshots: $shots"

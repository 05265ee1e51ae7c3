#!/usr/bin/env bash
# Sets up missing packages, builds the game and runs it: in a window when a
# display is present; otherwise off-screen, playing the shipped play-through
# (game/demo/playthrough.txt: title, stage 1, two waves of shots and
# grenades, pause, quit and continue, game over, back to the title; the
# script the play-through test checks) in a fresh temporary data folder (a
# player's saves stay untouched) and writing a screenshot every half second.
# The last line names the screenshots' folder. A display that cannot be
# opened (DISPLAY names no running server, say) gets the off-screen run too,
# with a line saying why.
# Extra arguments go to the program (see its --help), for example
# --device=tablet or --offscreen; --window insists on a window.
# RUN_GAME_PROGRAM=<path> runs that program instead of setting up and
# building one (the tests run the script on their own build this way).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n "${RUN_GAME_PROGRAM:-}" ]]; then
  game=$RUN_GAME_PROGRAM
else
  "$root/scripts/setup.sh"
  build="$root/build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target dreadmoor
  game="$build/game/dreadmoor"
fi

offscreen=1
asked_window=0
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then offscreen=0; fi
for arg in "$@"; do
  case "$arg" in
    --offscreen) offscreen=1; asked_window=0 ;;
    --window) offscreen=0; asked_window=1 ;;
  esac
done

if ((offscreen == 0)); then
  if ((asked_window)); then
    exec "$game" "$@"
  fi
  # The program answers 3 when no window can be opened (its EXIT_NO_WINDOW)
  # and shows nothing; any other answer is the game's own.
  status=0
  "$game" --window "$@" || status=$?
  if ((status != 3)); then
    exit "$status"
  fi
  echo "run-game: no window can be opened (DISPLAY=\"${DISPLAY:-}\", WAYLAND_DISPLAY=\"${WAYLAND_DISPLAY:-}\"): playing the off-screen demo instead"
fi

run=$(mktemp -d "${TMPDIR:-/tmp}/dreadmoor-run.XXXXXX")
shots="$run/screenshots"
# No sound card is needed for pictures: OpenAL's silent output. The script
# ends with a quit, well before the frame limit.
ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$game" --offscreen --data="$run/data" \
  --touch-script="$root/game/demo/playthrough.txt" --frames=6000 \
  --screenshots="$shots" --screenshot-every=30 "$@"
echo "Screenshots: $shots"

#!/usr/bin/env bash
# The demo game's frame time at 960 x 640, headless: the title, then after the taps the level
# with the hero walking its path and a coin's sparkle; beside it in the same run an empty scene,
# the cost every frame pays. Prints the median and mean over 300 frames after 60 warm-up frames.
#   bench/demo_frames.sh [BUILD_DIR]     (default build/bench; needs vostel, tools/gxpack and
#                                          the demo bundle the build made)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
for need in "$build/vostel" "$build/tools/gxpack" "$build/demo/bundle/Info.plist"; do
  [ -e "$need" ] || { echo "demo_frames: missing $need" >&2; exit 2; }
done

work=$(mktemp -d /tmp/demo-frames.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The demo's bundle with the timing entry in place of the demo's own.
cp -r "$build/demo/bundle" "$work/bundle"
rm -f "$work"/bundle/Pelvarn*
cp -r "$root/demo/scripts" "$work/src"
cp "$root/bench/demo_frames/Main.lua" "$work/src/Main.lua"
"$build/tools/gxpack" "$work/src" "$work/bundle/Pelvarn0_arm64" >/dev/null

run() {
  env "$@" VOSTEL_DATA_ROOT="$work/data" VOSTEL_BUNDLE_DIR="$work/bundle" \
    "$build/vostel" --headless --frames 365 --tap 30:480,390 --tap 100:432,464 --tap 200:432,176 \
    2>>"$work/log" | grep -E '^(demo|empty) '
}

echo "median and mean frame time in ms over 300 frames after 60 warm-up frames, 960 x 640, $(nproc) cores:"
run DEMO_FRAMES_EMPTY=0
run DEMO_FRAMES_EMPTY=1

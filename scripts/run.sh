#!/usr/bin/env bash
# Runs the client from a build folder: in a window when a display is set;
# otherwise headless for three seconds, writing the last frame to a PNG.
# Further arguments go to vostel as they are.
set -euo pipefail
build=${1:-build/run}
shift || true
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/vostel" "$@"
fi
echo "run: no DISPLAY; running headless for 3 seconds"
exec "$build/vostel" --headless --seconds 3 --screenshot out/last-frame.png "$@"

#!/usr/bin/env bash
# Plays the demo game from a build folder: starts the demo server on 127.0.0.1, runs the
# client with the demo bundle (in a window when a display is set; otherwise headless for
# three seconds, writing the last frame to a PNG), then stops the server.
# Further arguments go to vostel as they are.
set -euo pipefail
build=${1:-build/run}
shift || true
bundle=${VOSTEL_BUNDLE_DIR:-$build/demo/bundle}
if [ ! -f "$bundle/Info.plist" ]; then
  echo "run: no demo bundle in $bundle; build first" >&2
  exit 1
fi

server_log=$(mktemp)
"$build/demo/demo_server" >"$server_log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$server_log"' EXIT
# The server prints its address on its first line.
address=
for _ in $(seq 100); do
  address=$(sed -n 's/^demo server listening on //p' "$server_log")
  if [ -n "$address" ] || ! kill -0 "$server" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ -n "$address" ]; then
  echo "run: demo server on $address"
  export DEMO_SERVER=$address
else
  echo "run: the demo server did not start; the game plays offline"
  cat "$server_log"
fi

export VOSTEL_BUNDLE_DIR=$bundle
if [ -n "${DISPLAY:-}" ]; then
  "$build/vostel" "$@"
else
  echo "run: no DISPLAY; running headless for 3 seconds"
  "$build/vostel" --headless --seconds 3 --screenshot out/last-frame.png "$@"
fi

#!/usr/bin/env bash
# Plays the demo game from a build folder: starts the demo server and the fake account
# server on 127.0.0.1, runs the client with the demo bundle and a data root of the run's own
# (in a window when a display is set; otherwise headless for three seconds, writing the last
# frame to a PNG), then stops the servers.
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
# The account server serves until its standard input closes: the fifo's writer is this script.
data=${VOSTEL_DATA_ROOT:-$build/run-data}
account_log=$(mktemp)
account_in=$(mktemp -u)
mkfifo -m 600 "$account_in"
"$(dirname "$0")/../demo/tools/account_server.py" "$build" "$data" <"$account_in" >"$account_log" 2>&1 &
account=$!
exec 3>"$account_in"
rm -f "$account_in"
trap 'exec 3>&-; kill "$server" 2>/dev/null || true; wait "$server" "$account" 2>/dev/null || true
  rm -f "$server_log" "$account_log"' EXIT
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

for _ in $(seq 100); do
  if grep -q '^account server on ' "$account_log" || ! kill -0 "$account" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if grep -q '^account server on ' "$account_log"; then
  sed 's/^/run: /' "$account_log"
else
  echo "run: the account server did not start; the account item cannot log in"
  cat "$account_log"
fi

export VOSTEL_BUNDLE_DIR=$bundle
export VOSTEL_DATA_ROOT=$data
if [ -n "${DISPLAY:-}" ]; then
  "$build/vostel" "$@" 3>&-
else
  echo "run: no DISPLAY; running headless for 3 seconds"
  "$build/vostel" --headless --seconds 3 --screenshot out/last-frame.png "$@" 3>&-
fi

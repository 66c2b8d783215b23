#!/usr/bin/env bash
# Runs the client from a build folder: in a window when a display is set,
# otherwise headless.
set -euo pipefail
build=${1:-build/run}
exec "$build/vostel" "${@:2}"

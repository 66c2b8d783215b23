#!/usr/bin/env bash
# Fails when a test run left anything in its temporary folder: tests remove what they
# make (tests/support's TempFolder does it for them).
set -euo pipefail
folder="$1"
left=$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
if [ -n "$left" ]; then
    echo "The tests left these in the temporary folder $folder:" >&2
    echo "$left" | sed 's/^/  /' >&2
    exit 1
fi

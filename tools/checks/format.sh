#!/usr/bin/env bash
# Fails when a C++ file of ours is not formatted as .clang-format says.
# Usage: format.sh <source root>
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc')
else
  files=$(find app engine game host rmi sdk tests tools bench -name '*.cpp' -o -name '*.h' -o -name '*.cc')
fi
[ -n "$files" ] || exit 0
# shellcheck disable=SC2086
if ! out=$(clang-format --dry-run --Werror $files 2>&1); then
  echo "$out" | grep -E '(warning|error): code should be clang-formatted' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "run: clang-format -i <file>"
  exit 1
fi

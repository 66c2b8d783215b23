#!/usr/bin/env bash
# Runs each libFuzzer target of a VOSTEL_FUZZ build for a set time over its corpus.
# Usage: fuzz.sh <build dir> <seconds per target> [target names...]
# New inputs go to <build dir>/corpus/<target>, findings (crash-*, leak-*, timeout-*, oom-*)
# to <build dir>/findings/<target>; the committed corpus is only read. A finding worth
# keeping is minimised and added by hand as tests/fuzz/<target>/regressions/<what-it-found>.
set -uo pipefail
build=$1
seconds=$2
shift 2
wanted=" $* "

failed=()
printf '%-22s %10s %8s %8s %8s  %s\n' target runs cov ft corpus result
while read -r name program corpus; do
  [ "$wanted" = "  " ] || [[ "$wanted" == *" $name "* ]] || continue
  scratch=$build/corpus/$name
  findings=$build/findings/$name
  log=$build/findings/$name.log
  mkdir -p "$scratch" "$findings"
  dirs=("$scratch")
  for d in "$corpus/seeds" "$corpus/regressions"; do
    [ -d "$d" ] && dirs+=("$d")
  done
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dirs[@]}" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  if [ $status -eq 0 ]; then
    result=ok
  else
    result="FOUND (see $log, $findings)"
    failed+=("$name")
  fi
  printf '%-22s %10s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done <"$build/fuzz-targets.txt"

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi

#!/usr/bin/env bash
# Runs the bunnymark side by side, in one run on this machine: vostel (bench/bunnymark),
# LÖVE under a virtual X display (one draw call per sprite) and the raw GLES2 probe, for each N,
# and prints one table of median frame times and the ratios.
#   bench/bunnymark.sh [BUILD_DIR]       (default build/bench; needs vostel and tools/gxpack)
# Environment: BUNNYMARK_COUNTS (default "1000 10000 50000"), BUNNYMARK_PEERS (the peers'
# folder, default ../shared/bench beside the repository), BUNNYMARK_SIZE (the drawn size of a
# sprite, default 32; vostel and the probe draw the 32x32 texture at that size, where a small
# size keeps the filling cheap and shows the CPU side; LÖVE draws only 32x32, so its columns
# stay empty at any other size).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/bench}" && pwd)
counts=${BUNNYMARK_COUNTS:-"1000 10000 50000"}
size=${BUNNYMARK_SIZE:-32}
peers=${BUNNYMARK_PEERS:-$root/../shared/bench}
for need in "$build/vostel" "$build/tools/gxpack" "$peers/gles2-probe/probe.c" "$peers/love-bunnymark/main.lua"; do
  [ -e "$need" ] || { echo "bunnymark: missing $need" >&2; exit 2; }
done
for tool in love xvfb-run cc patch; do
  command -v "$tool" >/dev/null || { echo "bunnymark: $tool is not installed (scripts/install-deps.sh --bench)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/bunnymark.XXXXXX)
trap 'rm -rf "$work"' EXIT

# vostel's bundle: the package built from bench/bunnymark, as the game ships its scripts.
mkdir -p "$work/src" "$work/bundle" "$work/data"
cp "$root"/bench/bunnymark/*.lua "$work/src/"
for entry in Agent CodeRename; do : > "$work/src/$entry.lua"; done
"$build/tools/gxpack" "$work/src" "$work/bundle/PelvarnS_arm64" >/dev/null
cat > "$work/bundle/Info.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>CFBundleShortVersionString</key><string>1.0</string></dict></plist>
PLIST

# The peers' folder is read-only: build the probe here. A second probe draws what vostel's
# frames carry beyond the probe's (bunnymark/probe-engine-frame.patch): 24-byte vertices with
# a colour the fragment shader multiplies in, and a depth and stencil buffer whose depth is
# cleared every frame, so the table shows what that costs apart from the engine's own work.
cp -r "$peers/gles2-probe" "$work/probe"
chmod -R u+w "$work/probe"
make -s -C "$work/probe" >/dev/null
cp -r "$work/probe" "$work/probe-frame"
patch -s -d "$work/probe-frame" <"$root/bench/bunnymark/probe-engine-frame.patch"
make -s -B -C "$work/probe-frame" >/dev/null

# One result line ("name N median mean") from a run's stdout; the log goes to $work/log.
field() { awk -v name="$1" '$1 == name { print $3; found = 1 } END { if (!found) print "-" }'; }

# The peers draw without multisampling, so vostel does too.
run_vostel() {
  BUNNYMARK_N=$1 BUNNYMARK_SIZE=$size VOSTEL_DATA_ROOT="$work/data" VOSTEL_BUNDLE_DIR="$work/bundle" \
    "$build/vostel" --headless --samples 0 --frames 365 2>>"$work/log" | tee -a "$work/log" | field vostel
}
run_love() {
  if [ "$size" != 32 ]; then echo "-"; return; fi
  xvfb-run -a -s "-screen 0 1280x800x24" love "$peers/love-bunnymark" "$1" "$2" 2>>"$work/log" \
    | tee -a "$work/log" | field "$1"
}
run_probe() { "$work/probe/probe" "$1" --size "$size" 2>>"$work/log" | tee -a "$work/log" | field probe; }
# vostel keeps up to 32 MiB of freed heap instead of trimming it every frame (app/main.cpp);
# the probe once more with glibc told the same, so the table shows what that setting is worth.
run_probe_same_heap() {
  GLIBC_TUNABLES=glibc.malloc.trim_threshold=33554432 "$work/probe/probe" "$1" --size "$size" 2>>"$work/log" \
    | tee -a "$work/log" | field probe
}

run_probe_frame() {
  GLIBC_TUNABLES=glibc.malloc.trim_threshold=33554432 "$work/probe-frame/probe" "$1" --size "$size" \
    2>>"$work/log" | tee -a "$work/log" | field probe
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }

rows=()
for n in $counts; do
  echo "bunnymark: N=$n, ${size}x$size ..." >&2
  v=$(run_vostel "$n")
  l=$(run_love draw "$n")
  p=$(run_probe "$n")
  h=$(run_probe_same_heap "$n")
  f=$(run_probe_frame "$n")
  rows+=("$(printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |' "$n" "$v" "$l" "$p" "$h" "$f" \
    "$(ratio "$v" "$l")" "$(ratio "$v" "$p")" "$(ratio "$v" "$h")" "$(ratio "$v" "$f")")")
done

echo
echo "Median frame time in ms over 300 frames after 60 warm-up frames; ${size}x$size sprites; $(nproc) cores;" \
  "$(grep -o 'renderer=llvmpipe[^|]*' "$work/log" | head -1 | cut -d= -f2)"
echo
echo "| N | vostel | LÖVE | probe | probe, same heap | probe, engine's frame | vostel / LÖVE | vostel / probe" \
  "| vostel / probe, same heap | vostel / probe, engine's frame |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
grep -h '^breakdown\|\[lua-log\] breakdown' "$work/log" >&2 || true

#!/bin/sh
# Writes the sound_file corpus: short files made by sox in the containers the games ship,
# and the Ogg Vorbis files an interrupted download leaves (cut inside its headers, cut inside
# its last page).
set -eu
out="$(dirname "$0")/sound_file"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
sox -q -r 8000 -c 1 -n "$out/tone.wav" synth 0.05 sine 440
sox -q -r 8000 -c 2 -n "$out/tone.flac" synth 0.05 sine 440
sox -q -r 11025 -c 1 -n "$out/tone.ogg" synth 0.1 sine 440
sox -q -r 22050 -c 2 -n "$tmp/noise.ogg" synth 1.5 whitenoise
python3 - "$tmp/noise.ogg" "$out" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
pages = [i for i in range(len(data)) if data.startswith(b'OggS', i)]
open(sys.argv[2] + '/cut-in-headers.ogg', 'wb').write(data[:pages[1] + 30])
open(sys.argv[2] + '/cut-in-last-page.ogg', 'wb').write(data[:pages[-1] + (len(data) - pages[-1]) // 2])
PY

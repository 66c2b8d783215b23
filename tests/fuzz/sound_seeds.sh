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
# Headers that declare far more than the file holds: a FLAC stream of 2^36 - 1 samples, an
# Ogg stream whose last page claims 2^40, a WAV file of 2^31 - 1 samples a second.
sox -q -r 8000 -c 1 -n "$tmp/short.flac" synth 0.05 sine 440
sox -q -r 8000 -c 1 -n "$tmp/short.ogg" synth 0.05 sine 440
sox -q -r 8000 -c 1 -n "$tmp/short.wav" synth 0.05 sine 440
python3 - "$tmp" "$out" <<'PY'
import struct, sys
tmp, out = sys.argv[1], sys.argv[2]
flac = bytearray(open(tmp + '/short.flac', 'rb').read())
flac[21] |= 0x0F
flac[22:26] = b'\xff\xff\xff\xff'
open(out + '/declares-2p36-samples.flac', 'wb').write(flac)

def ogg_crc(page):
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04c11db7 if crc & 0x80000000 else crc << 1) & 0xffffffff
    return crc

ogg = bytearray(open(tmp + '/short.ogg', 'rb').read())
last = ogg.rfind(b'OggS')
ogg[last + 6:last + 14] = struct.pack('<Q', 1 << 40)
ogg[last + 22:last + 26] = b'\0\0\0\0'
ogg[last + 22:last + 26] = struct.pack('<I', ogg_crc(ogg[last:]))
open(out + '/last-page-claims-2p40.ogg', 'wb').write(ogg)
wav = bytearray(open(tmp + '/short.wav', 'rb').read())
fmt = wav.find(b'fmt ')
wav[fmt + 12:fmt + 16] = struct.pack('<I', 0x7fffffff)
open(out + '/rate-2p31.wav', 'wb').write(wav)
PY

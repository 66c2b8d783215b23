#!/bin/sh
# Writes the video_file corpus: short clips made by ffmpeg from its test pattern and a sine
# tone, a few kilobytes each, in the containers and codecs the player meets.
set -eu
out="$(dirname "$0")/video_file"
mkdir -p "$out"
make() {
    name="$1"
    shift
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=0.3 "$@" "$out/$name"
}
make mpeg4-aac.mp4 -f lavfi -i sine=frequency=440:duration=0.3 -c:v mpeg4 -c:a aac -b:a 16k -shortest
make mjpeg.avi -c:v mjpeg -q:v 20
make raw-gray.nut -c:v rawvideo -pix_fmt gray -frames:v 2
make vp8-vorbis.webm -f lavfi -i sine=frequency=440:duration=0.3 -c:v libvpx -b:v 20k -c:a libvorbis -shortest
# Sound that turns from stereo to mono within the first steps the target takes: two MP3 files
# joined under a cover picture, and two MPEG-TS files joined as a cut stream.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for part in 2:0.05 1:0.3; do
    channels="${part%%:*}"
    seconds="${part#*:}"
    tone="-f lavfi -i sine=frequency=440:sample_rate=22050:duration=$seconds"
    ffmpeg -nostdin -loglevel error -y $tone -ac $channels -c:a libmp3lame -b:a 16k "$tmp/$channels.mp3"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=$seconds $tone \
        -ac $channels -c:v mpeg2video -c:a mp2 -b:a 32k "$tmp/$channels.ts"
done
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=16x16:duration=0.1 -frames:v 1 "$tmp/cover.png"
cat "$tmp/2.mp3" "$tmp/1.mp3" > "$tmp/joined.mp3"
ffmpeg -nostdin -loglevel error -y -i "$tmp/joined.mp3" -i "$tmp/cover.png" -map 0:a -map 1:v -c copy \
    -disposition:v attached_pic -id3v2_version 3 "$out/stereo-then-mono-cover.mp3"
cat "$tmp/2.ts" "$tmp/1.ts" > "$out/stereo-then-mono.ts"

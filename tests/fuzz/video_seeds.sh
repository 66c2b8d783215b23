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

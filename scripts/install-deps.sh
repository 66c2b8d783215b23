#!/usr/bin/env bash
# Installs every Debian package the build, the tests and a run need.
# Idempotent: a quick no-op when everything is present.
set -euo pipefail

packages=(
  # build
  cmake ninja-build ccache mold g++ pkg-config make
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # GL ES 2 over EGL (Mesa llvmpipe), window, headless display for window tests
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglfw3-dev xvfb xauth x11-utils xdotool
  # audio
  libopenal-dev libsndfile1-dev sox libsox-fmt-mp3
  # video: demuxing, decoding, RGBA conversion and resampling to the engine's OpenAL context
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # scripts
  libluajit-5.1-dev libtolua++5.1-dev lua-socket-dev lua-cjson-dev
  # network
  libcurl4-openssl-dev libssl-dev libwebsockets-dev libcivetweb-dev libasio-dev
  # images and fonts
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev libfreetype-dev libfontconfig-dev fonts-wqy-microhei fonts-dejavu-core
  # the native view kit draws with Cairo and lays text out with Pango (PangoCairo, HarfBuzz)
  libcairo2-dev libpango1.0-dev
  # the comment bar's sticker keyboard: its emoji list (emoji-test.txt) and their colour glyphs
  unicode-data fonts-noto-color-emoji
  # data formats
  zlib1g-dev libminizip-dev rapidjson-dev libtinyxml2-dev libmsgpack-cxx-dev uthash-dev
  libxxhash-dev libtinyobjloader-dev libpolyclipping-dev
  libzstd-dev  # zstd-compressed tile map layers
  libicu-dev  # the account SDK's validators (ICU regular expressions) and GB 18030 escaping
  libre2-dev libpcre2-dev  # node name patterns: linear time, and a step-bounded match for backreferences
  libgeos-dev  # constrained Delaunay triangulation of traced sprite outlines
  # test tooling
  python3 python3-xxhash  # python3-xxhash: an independent check of the material ids
  clang-format   # the format check
  glslang-tools  # glslangValidator checks the built-in shaders
  python3-clang libclang-dev  # the script bindings generator parses our headers
  openssl curl   # test CAs and a second cookie-file reader
  python3-websockets  # the WebSocket tests' local server
  python3-numpy  # float32 reference tables of the action tests (make_references.py)
  python3-pil  # the e2e tests read the PNG frames they compare
  python3-msgpack  # map files of the path-finding e2e test
  clang libclang-rt-14-dev  # fuzzing: libFuzzer and the sanitizer runtimes
  tiled python3-zstandard  # tile map fixtures: the editor checks them, the writer re-encodes them
  ffmpeg  # makes the video tests' clips at test time
)

# --bench adds what `make bench` runs beside our own programs: LÖVE under a virtual
# display and a C compiler for the GLES2 probe (bench/bunnymark.sh), and perf to see where the
# time of a run goes.
if [ "${1:-}" = "--bench" ]; then packages+=(love gcc libc6-dev patch linux-perf); fi
# --soak adds the plotter of `make soak`'s memory and counts.
if [ "${1:-}" = "--soak" ]; then packages+=(python3-matplotlib); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

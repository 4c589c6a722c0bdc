#!/usr/bin/env bash
# Sets up a Debian 12 machine for this project and builds it into build/
# (executables in build/bin/). Installs the Debian packages it needs when they
# are missing (apt-get update once, only then; sudo when not root), then
# configures and builds. Extra arguments go to CMake, e.g. -DXP_WERROR=ON.
# With --fuzz first, it also installs clang and builds the fuzz targets into
# build-fuzz/ instead (see README.md, "Fuzzing").
#
#   bash scripts/setup.sh && build/bin/intro
#   bash scripts/setup.sh && ctest --test-dir build --output-on-failure
#   bash scripts/setup.sh --web    (the browser build too: scripts/setup-web.sh)
#   bash scripts/setup.sh --fuzz && bash fuzz/run.sh 60
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" = "--web" ]; then
    shift
    exec bash "$root/scripts/setup-web.sh"
fi
build="$root/build"
fuzz=false
if [ "${1:-}" = "--fuzz" ]; then
    fuzz=true
    build="$root/build-fuzz"
    shift
fi

packages=(
    build-essential cmake pkg-config ninja-build
    libsdl2-dev libsamplerate0-dev libpng-dev libadplug-dev
    libsndfile1-dev libcli11-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
    libgtest-dev man-db
    xvfb xauth xdotool x11-apps
    pulseaudio pulseaudio-utils sox
    python3-pil python3-numpy
)
# Only for the fuzz targets: libFuzzer comes with clang's runtime libraries.
if "$fuzz"; then
    packages+=(clang libclang-rt-dev)
fi

fail() {
    echo "setup: $*" >&2
    exit 1
}

# shellcheck source=scripts/debian_packages.sh
. "$root/scripts/debian_packages.sh"
install_missing setup "${packages[@]}"

jobs="$(nproc 2>/dev/null || echo 2)"
if "$fuzz"; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DXP_FUZZ=ON "$@" || fail "configure failed"
    cmake --build "$build" --target fuzz -j "$jobs" || fail "build failed"
    echo "setup: fuzz targets built into $build/fuzz"
    exit 0
fi
cmake -S "$root" -B "$build" "$@" || fail "configure failed"
cmake --build "$build" -j "$jobs" || fail "build failed"
echo "setup: built into $build (programs in $build/bin)"

#!/usr/bin/env bash
# Builds the libraries the web build links (zlib, libpng, libopenmpt) for WebAssembly, from
# Debian's own source packages of the versions this machine runs natively, into a cache folder:
#   tools/web/build_deps.sh [PREFIX]     (default $DEMO_WEB_DEPS, else ~/.cache/varnok-tessel/web-deps)
# A prefix that holds a finished build is left alone, so this runs once per machine. emscripten's
# own ports download their sources, which a closed network refuses; these come through apt.
set -euo pipefail

source "$(dirname "$0")/../source_packages.sh"
library_cache "${1:-${DEMO_WEB_DEPS:-$HOME/.cache/varnok-tessel/web-deps}}"
jobs=$(nproc)

# Size and speed, no fused multiply-add, as the project itself.
# libopenmpt reports failures as exceptions, which emscripten turns off by default.
export CFLAGS="-O2 -ffp-contract=off -pthread -fexceptions"
export CXXFLAGS="$CFLAGS"
export LDFLAGS="-pthread -fexceptions"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
# Debian's emscripten finds its node modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The libraries are static: only configure's check programs are linked here, which unoptimised
# takes a fraction of the time.
cmake_build() {
    local source=$1
    shift
    emcmake cmake -S "$source" -B "$source/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_EXE_LINKER_FLAGS=-O0 \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >/dev/null
    cmake --build "$source/wasm" -j "$jobs" >/dev/null
    cmake --install "$source/wasm" >/dev/null
}

zlib=$(fetch zlib1g-dev)
(cd "$zlib" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
    emmake make -j "$jobs" install >/dev/null)

png=$(fetch libpng-dev)
cmake_build "$png" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

# A configure script asks the compiler for its version with no input file, which em++ answers
# with an error line that means nothing here.
without_probe_noise() {
    "$@" 2> >(grep -v -x -F 'em++: error: no input files' >&2)
}

openmpt=$(fetch libopenmpt-dev)
(cd "$openmpt" && without_probe_noise emconfigure ./configure --host=wasm32-unknown-none --prefix="$prefix" \
    --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
    --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac >/dev/null &&
    emmake make -j "$jobs" install >/dev/null)

touch "$stamp"
echo "build_deps: done in $prefix" >&2

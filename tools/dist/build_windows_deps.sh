#!/usr/bin/env bash
# Builds the libraries the Windows programs link (zlib, libpng, libopenmpt, SDL2) with Debian's
# mingw-w64 from Debian's own source packages, into a cache folder:
#   tools/dist/build_windows_deps.sh [PREFIX]
#                       (default $DEMO_WINDOWS_DEPS, else ~/.cache/varnok-tessel/windows-deps)
# A prefix that holds a finished build is left alone, so this runs once per machine. Only what
# the programs use is built: SDL2's video, audio and events as a DLL beside the programs, the
# others static, libopenmpt without any codec or tool.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/source_packages.sh"
library_cache "${1:-${DEMO_WINDOWS_DEPS:-$HOME/.cache/varnok-tessel/windows-deps}}"
jobs=$(nproc)

host=x86_64-w64-mingw32
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-gcc-ar-posix RANLIB=$host-gcc-ranlib-posix
export CFLAGS="-O2 -ffp-contract=off"
export CXXFLAGS="$CFLAGS"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"

# Each library's licence, which goes with its code into the Windows zip.
licence() {
    mkdir -p "$prefix/licenses"
    cp "$2/debian/copyright" "$prefix/licenses/$1.txt"
}

cmake_build() {
    local source=$1
    shift
    cmake -S "$source" -B "$source/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >/dev/null
    cmake --build "$source/windows" -j "$jobs" >/dev/null
    cmake --install "$source/windows" >/dev/null
}

zlib=$(fetch zlib1g-dev)
licence zlib "$zlib"
(cd "$zlib" && CHOST=$host ./configure --static --prefix="$prefix" >/dev/null &&
    make -j "$jobs" install >/dev/null)

png=$(fetch libpng-dev)
licence libpng "$png"
cmake_build "$png" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

openmpt=$(fetch libopenmpt-dev)
licence libopenmpt "$openmpt"
(cd "$openmpt" && ./configure --host=$host --prefix="$prefix" \
    --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
    --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac >/dev/null &&
    make -j "$jobs" install >/dev/null)

sdl=$(fetch libsdl2-dev)
licence SDL2 "$sdl"
cmake_build "$sdl" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF

touch "$stamp"
echo "build_windows_deps: done in $prefix" >&2

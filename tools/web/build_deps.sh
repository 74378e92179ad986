#!/usr/bin/env bash
# Builds the libraries the web build links (zlib, libpng, libopenmpt) for WebAssembly, from
# Debian's own source packages of the versions this machine runs natively, into a cache folder:
#   tools/web/build_deps.sh [PREFIX]     (default $DEMO_WEB_DEPS, else ~/.cache/varnok-tessel/web-deps)
# A prefix that holds a finished build is left alone, so this runs once per machine. emscripten's
# own ports download their sources, which a closed network refuses; these come through apt.
set -euo pipefail

prefix=${1:-${DEMO_WEB_DEPS:-$HOME/.cache/varnok-tessel/web-deps}}
stamp="$prefix/.complete"
[ -f "$stamp" ] && exit 0

jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"
prefix=$(realpath "$prefix")

# A private apt configuration whose sources are the machine's own, as source packages: nothing of
# the machine's apt state changes, and no mirror is named here.
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
    sed -E 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -nE 's/^deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
done
shopt -u nullglob
touch "$apt_dir/sources.list"
apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
)
echo "build_deps: reading the source package lists" >&2
apt-get "${apt_options[@]}" update -qq

# The source package that the installed binary package came from: its very version where the
# archive still has it, else the others the lists name, newest first (one of them may be listed
# and yet not be served).
fetch() {
    local binary=$1 source installed version
    source=$(dpkg-query -W -f='${source:Package}' "$binary")
    installed=$(dpkg-query -W -f='${source:Version}' "$binary")
    mkdir "$work/$source"
    for version in "$installed" $(apt-cache "${apt_options[@]}" madison "$source" |
        awk -F'|' '$3 ~ /Sources/ { gsub(/ /, "", $2); print $2 }' | sort -rVu); do
        if (cd "$work/$source" &&
            apt-get "${apt_options[@]}" source -qq "$source=$version" >>"$work/$source.log" 2>&1); then
            echo "build_deps: $source $version" >&2
            find "$work/$source" -mindepth 1 -maxdepth 1 -type d
            return 0
        fi
    done
    cat "$work/$source.log" >&2
    echo "build_deps: no source package of $source could be fetched" >&2
    exit 1
}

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

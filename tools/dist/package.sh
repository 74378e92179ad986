#!/usr/bin/env bash
# Puts the downloads of one release into DIST (./demo dist builds what it takes first):
#   tools/dist/package.sh DIST VERSION BUILD WEB_SITE WINDOWS_BIN WINDOWS_DEPS [VIDEOS]
#     varnok-tessel-VERSION-linux-x86_64.tar.gz    BUILD's installation, relocatable
#     varnok-tessel_VERSION_amd64.deb               BUILD's installation under /usr, by CPack
#     varnok-tessel-VERSION-windows-x86_64.zip      WINDOWS_BIN's programs, SDL2.dll, the data
#     varnok-tessel-VERSION-web.zip                 the site folder WEB_SITE
#     varnok-tessel-VERSION-NAME.mp4 (or .mkv)      each recording in VIDEOS, when given
#     SHA256SUMS                                    one line for each of them
# Each archive holds one folder of its own name. Archive entries carry no owner or time of this
# machine, so that the same trees give the same bytes.
set -euo pipefail

[ $# -ge 6 ] || { echo "usage: $0 DIST VERSION BUILD WEB_SITE WINDOWS_BIN WINDOWS_DEPS [VIDEOS]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$1 version=$2 build=$3 site=$4 windows_bin=$5 windows_deps=$6 videos=${7:-}
name=varnok-tessel-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)}

rm -rf "$dist"
mkdir -p "$dist"
dist=$(realpath "$dist")

zip_folder() {
    local folder=$1 archive=$2
    find "$stage/$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd "$stage" && find "$folder" | LC_ALL=C sort | zip -qX -@ "$archive")
}

echo "dist: linux" >&2
cmake --install "$build" --prefix "$stage/$name-linux-x86_64" --strip >/dev/null
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    -cf - "$name-linux-x86_64" | gzip -n >"$dist/$name-linux-x86_64.tar.gz"

echo "dist: deb" >&2
(cd "$build" && cpack -G DEB -B "$stage/deb" >/dev/null)
mv "$stage/deb/varnok-tessel_${version}_amd64.deb" "$dist/"

echo "dist: windows" >&2
windows=$stage/$name-windows-x86_64
mkdir -p "$windows/licenses"
cp "$windows_bin"/varnok.exe "$windows_bin"/tessel0.exe "$windows_bin"/tessel4.exe \
    "$windows_deps/bin/SDL2.dll" "$windows/"
cp "$windows_deps"/licenses/* "$windows/licenses/"
# The Linux installation's data folder holds exactly the generated files.
cp "$stage/$name-linux-x86_64/share/varnok-tessel/"* "$windows/"
# Windows' own line ends for what a person opens there.
sed "s/@VERSION@/$version/; s/\$/\r/" "$root/tools/dist/windows/README.txt" >"$windows/README.txt"
sed 's/$/\r/' "$root/tools/dist/windows/show.bat" >"$windows/show.bat"
zip_folder "$name-windows-x86_64" "$dist/$name-windows-x86_64.zip"

echo "dist: web" >&2
cp -r "$site" "$stage/$name-web"
zip_folder "$name-web" "$dist/$name-web.zip"

if [ -n "$videos" ]; then
    shopt -s nullglob
    for video in "$videos"/*.mp4 "$videos"/*.mkv; do
        cp "$video" "$dist/$name-$(basename "$video")"
    done
    shopt -u nullglob
fi

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
    xargs sha256sum >SHA256SUMS)
echo "dist: done in $dist" >&2

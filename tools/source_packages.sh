# Sourced by the library builds (tools/web/build_deps.sh, tools/dist/build_windows_deps.sh):
# Debian's own source packages of the versions this machine runs natively, through apt.
#   source_packages_init WORK   a private apt configuration under WORK whose sources are the
#                               machine's own, as source packages: nothing of the machine's apt
#                               state changes, and no mirror is named here
#   fetch BINARY                unpacks under WORK the source package that BINARY came from and
#                               prints the folder it made
#   library_cache PREFIX        sets prefix (made, absolute), stamp and work (a scratch folder
#                               removed on exit), then source_packages_init; a prefix that holds
#                               a finished build (its stamp) ends the script at once
library_cache() {
    prefix=$1
    stamp="$prefix/.complete"
    [ -f "$stamp" ] && exit 0
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$prefix"
    prefix=$(realpath "$prefix")
    stamp="$prefix/.complete"
    source_packages_init "$work"
}

source_packages_init() {
    source_work=$1
    local apt_dir="$source_work/apt" file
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
    echo "source packages: reading the lists" >&2
    apt-get "${apt_options[@]}" update -qq
}

# The source package's very version where the archive still has it, else the others the lists
# name, newest first (one of them may be listed and yet not be served).
fetch() {
    local binary=$1 source installed version
    source=$(dpkg-query -W -f='${source:Package}' "$binary")
    installed=$(dpkg-query -W -f='${source:Version}' "$binary")
    mkdir "$source_work/$source"
    for version in "$installed" $(apt-cache "${apt_options[@]}" madison "$source" |
        awk -F'|' '$3 ~ /Sources/ { gsub(/ /, "", $2); print $2 }' | sort -rVu); do
        if (cd "$source_work/$source" &&
            apt-get "${apt_options[@]}" source -qq "$source=$version" >>"$source_work/$source.log" 2>&1); then
            echo "source packages: $source $version" >&2
            find "$source_work/$source" -mindepth 1 -maxdepth 1 -type d
            return 0
        fi
    done
    cat "$source_work/$source.log" >&2
    echo "source packages: no source package of $source could be fetched" >&2
    exit 1
}

# Sourced by the tests of ./demo: a copy of the script in a tree of its own whose set-up finds
# every package installed and whose build does nothing, so that a test runs the script's own
# logic, never a real build. demo_tree DEMO [BIN_DIR DATA_DIR [BUILD_DIR]] makes it and sets
# $tree; with the folders, build/bin and build/data are links to the programs and data built for
# the tests, and cmake --install installs from BUILD_DIR.
demo_tree() {
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    cp "$1" "$tree/demo"
    mkdir -p "$tree/tools"
    cp "$(dirname "$1")/tools/record.sh" "$(dirname "$1")/tools/shown_text.sh" \
        "$(dirname "$1")/tools/script_helpers.sh" "$tree/tools/"
    cp "$(dirname "$1")/VERSION" "$tree/VERSION"
    mkdir -p "$tree/build" "$tree/stubs"
    if [ $# -ge 3 ]; then
        ln -s "$(realpath "$2")" "$tree/build/bin"
        ln -s "$(realpath "$3")" "$tree/build/data"
    fi
    printf '#!/bin/sh\necho "install ok installed"\n' >"$tree/stubs/dpkg-query"
    if [ $# -ge 4 ]; then
        # cmake --install build ARGS...
        printf '#!/bin/sh\n[ "$1" != --install ] && exit 0\nshift 2\nexec %q --install %q "$@"\n' \
            "$(command -v cmake)" "$(realpath "$4")" >"$tree/stubs/cmake"
    else
        printf '#!/bin/sh\nexit 0\n' >"$tree/stubs/cmake"
    fi
    chmod +x "$tree/stubs/"*
    PATH="$tree/stubs:$PATH"
}

# fail MESSAGE: one failed check, counted in $failures.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# wait_for FILE: waits until FILE is there, for 20 s at the most.
wait_for() {
    local _
    for _ in $(seq 400); do
        [ -e "$1" ] && return 0
        sleep 0.05
    done
    return 1
}

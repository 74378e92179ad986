# Sourced by the tests of ./demo: a copy of the script in a tree of its own whose set-up finds
# every package installed and whose build does nothing, so that a test runs the script's own
# logic, never a real build. demo_tree DEMO [BIN_DIR DATA_DIR] makes it and sets $tree; with the
# folders, build/bin and build/data are links to the programs and data built for the tests.
demo_tree() {
    tree=$(mktemp -d)
    trap 'rm -rf "$tree"' EXIT
    cp "$1" "$tree/demo"
    mkdir -p "$tree/build" "$tree/stubs"
    if [ $# -ge 3 ]; then
        ln -s "$(realpath "$2")" "$tree/build/bin"
        ln -s "$(realpath "$3")" "$tree/build/data"
    fi
    printf '#!/bin/sh\necho "install ok installed"\n' >"$tree/stubs/dpkg-query"
    printf '#!/bin/sh\nexit 0\n' >"$tree/stubs/cmake"
    chmod +x "$tree/stubs/"*
    PATH="$tree/stubs:$PATH"
}

#!/usr/bin/env bash
# The one version, as every command shows it: ./demo --version and the head of --help, and
# --version of each built program (status 0, one line, no window, nothing captured). Any other
# argument is ignored by the programs, as designed: they start and run as without it.
# version_test.sh DEMO BIN_DIR DATA_DIR
set -u
source "$(dirname "$0")/demo_tree.sh"
demo_tree "$1" "$2" "$3"
version=$(head -n 1 "$(dirname "$1")/VERSION")

expect() {
    local what=$1 got=$2 wanted=$3
    [ "$got" = "$wanted" ] || fail "$what: '$got', expected '$wanted'"
}

expect "demo --version" "$("$tree/demo" --version 2>&1)" "varnok-tessel $version"
expect "demo --help, first line" "$("$tree/demo" --help | head -n 1)" "varnok-tessel $version"
work=$tree/work
mkdir "$work"
for program in varnok tessel0 tessel4; do
    out=$(cd "$work" && DEMO_DISPLAY=window DEMO_CAPTURE="$work/capture" "$2/$program" --version 2>&1)
    expect "$program --version" "$out, status $?" "$program $version, status 0"
    [ ! -e "$work/capture" ] || fail "$program --version captured"
done
out=$(cd "$3" && DEMO_DISPLAY=headless DEMO_CLOCK=virtual DEMO_AUDIO=none DEMO_QUIT_AFTER=0.1 \
    "$2/tessel0" --bogus </dev/null 2>&1)
expect "tessel0 --bogus" "$out, status $?" ", status 0"
exit $((failures > 0))

#!/usr/bin/env bash
# The show (./demo with no command) on the built programs: a program's failure does not stop it
# but sets its status, a refused setting stops it with the program's one line and status 2, and
# Ctrl+C ends it with status 130.
set -u
source "$(dirname "$0")/demo_tree.sh"
demo_tree "$1" "$2" "$3"

# expect STATUS ERROR_LINE FOLDERS_WITH_FRAMES -- FLAGS...: the show's status, its whole stderr
# and which programs captured frames into $tree/out/NAME.
expect() {
    local expected_status=$1 expected_error=$2 expected_frames=$3
    shift 4
    rm -rf "$tree/out"
    local err status frames='' program
    err=$("$tree/demo" --headless --capture "$tree/out" "$@" 2>&1 >/dev/null </dev/null)
    status=$?
    for program in varnok tessel0 tessel4; do
        [ -e "$tree/out/$program/frame-000000.png" ] && frames+="$program "
    done
    [ "$status" = "$expected_status" ] || fail "demo $*: status $status, expected $expected_status"
    [ "$err" = "$expected_error" ] || fail "demo $*: stderr '$err', expected '$expected_error'"
    [ "$frames" = "$expected_frames" ] || fail "demo $*: frames from '$frames', expected '$expected_frames'"
}

expect 0 "" "varnok tessel0 tessel4 " -- --keys 1 --quit-after 0.2
# varnok's menu choice 1 needs a 32-bit mode, which the VGA card lacks ("say what?" on stdout).
expect 1 "" "tessel0 tessel4 " -- --card vga --keys 1 --quit-after 0.2
expect 2 "DEMO_CARD: unknown value 'bogus' (accepted: vbe, vga, vbe-no32, vbe-16, vbe-555, vbe-nolfb, vbe-empty)" \
    "" -- --card bogus
expect 2 "DEMO_FPS: bad value '2147483647' (accepted: a whole number of hertz up to 1000, 0 for unpaced)" \
    "" -- --fps 2147483647

# A recording stops at a refused setting: every program would refuse it alike.
err=$("$tree/demo" --fps 0 record "$tree/recording" 2>&1 >/dev/null </dev/null)
status=$?
refusal="DEMO_FPS: bad value '0' (accepted: a whole number of hertz from 1 on the virtual clock)"
[ "$status" = 2 ] || fail "--fps 0 record: status $status, expected 2"
[ "$(grep -cxF "$refusal" <<<"$err")" = 1 ] || fail "--fps 0 record: '$err', expected the refusal once"

# Ctrl+C reaches the whole foreground group: the program running and the script. Job control
# gives the background show a group of its own (and keeps SIGINT from being ignored in it).
set -m
rm -rf "$tree/out"
"$tree/demo" --headless --clock real --capture "$tree/out" --keys 1 >/dev/null 2>&1 </dev/null &
show=$!
for _ in $(seq 200); do
    [ -e "$tree/out/varnok/frame-000001.png" ] && break
    sleep 0.05
done
kill -INT -- -"$show"
wait "$show"
status=$?
[ "$status" = 130 ] || fail "Ctrl+C in the show: status $status, expected 130"
[ ! -e "$tree/out/tessel0" ] || fail "Ctrl+C in the show: tessel0 ran after it"
exit $((failures > 0))

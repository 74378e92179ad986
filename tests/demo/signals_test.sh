#!/usr/bin/env bash
# ./demo killed on a terminal of its own, as from another window: TERM or HUP reaches the program
# running, which ends before the script does; the show stops there, the terminal is left as the
# script found it and the status is 128+N. A program killed outright (SIGKILL), which cannot
# restore the terminal itself, has it restored by the script before the next program starts.
set -u
source "$(dirname "$0")/demo_tree.sh"
demo_tree "$1" "$2" "$3"
pty_run=$(dirname "$0")/pty_run.py
# start ARGS...: ./demo ARGS on a terminal of its own, in the background; sets $demo_pid once
# the script runs and the first program has shown a frame.
start() {
    rm -rf "$tree/out" "$tree/pid"
    python3 "$pty_run" "$tree/pid" "$tree/output" "$tree/demo" --headless --clock real \
        --capture "$tree/out" --keys 1 "$@" >"$tree/report" &
    runner=$!
    wait_for "$tree/pid" || fail "demo $*: never started"
    demo_pid=$(<"$tree/pid")
}

# finish CASE EXPECTED_REPORT: waits for the script's end and checks what it left; what still
# runs after a while is reported and killed.
finish() {
    local report pid _
    for _ in $(seq 400); do
        [ -e "/proc/$demo_pid" ] || break
        sleep 0.05
    done
    for pid in $demo_pid $program_pids; do
        [ ! -e "/proc/$pid" ] || {
            fail "$1: $pid still runs"
            kill -KILL "$pid"
        }
    done
    wait "$runner"
    report=$(<"$tree/report")
    [ "$report" = "$2" ] || fail "$1: '$report', expected '$2' ($(tr -d '\r' <"$tree/output"))"
}

children() {
    cat "/proc/$1/task/$1/children" 2>/dev/null
}

# The show and one program alone (which takes the script's place), by either signal.
for signal in TERM HUP; do
    number=$(kill -l "$signal")
    start
    wait_for "$tree/out/varnok/frame-000002.png" || fail "show: varnok showed no frames"
    program_pids=$(children "$demo_pid")
    kill -s "$signal" "$demo_pid"
    finish "show, $signal" "status $((128 + number)), terminal kept"
    [ ! -e "$tree/out/tessel0" ] || fail "show, $signal: tessel0 ran after it"

    start tessel0
    # Its capture then goes straight into the folder.
    wait_for "$tree/out/frame-000002.png" || fail "tessel0: no frames"
    program_pids=$demo_pid
    kill -s "$signal" "$demo_pid"
    finish "tessel0, $signal" "status $((128 + number)), terminal kept"
done

start
wait_for "$tree/out/varnok/frame-000002.png" || fail "show: varnok showed no frames"
program_pids=$(children "$demo_pid")
kill -KILL $program_pids
wait_for "$tree/out/tessel0/frame-000002.png" || fail "show: tessel0 did not follow a killed varnok"
program_pids+=" $(children "$demo_pid")"
kill -TERM "$demo_pid"
finish "show, varnok killed" "status 143, terminal kept"
exit $((failures > 0))

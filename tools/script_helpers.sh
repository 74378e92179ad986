# shellcheck shell=bash
# Sourced by ./demo and tools/record.sh: their one way to fail, and the waiting for and
# signalling of the program they run as a child.

fail() {
    echo "demo: $*" >&2
    exit 2
}

# wait_child PID: the child's status once it has ended. A trapped signal cuts a wait short
# (with 128+N), so wait again while the child lives; bash keeps an ended child's status for
# the last wait.
wait_child() {
    while kill -0 "$1" 2>/dev/null; do
        wait "$1" || true
    done
    wait "$1"
}

# pass_on PID SIGNAL: a child that got the signal with the script (a closed terminal, timeout,
# a service stop: the whole group) is given a second to end on it first, as a second quit
# signal would end it at once, without its shut-down; then it is sent SIGNAL.
pass_on() {
    local _
    for _ in {1..20}; do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -s "$2" "$1" 2>/dev/null || true
}

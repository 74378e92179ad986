#!/usr/bin/env bash
# ./demo --help and the refusals that come before any set-up: status 2 and exactly one line.
set -u
source "$(dirname "$0")/demo_tree.sh"
demo_tree "$1"
demo=$tree/demo

check() {
    local expected_status=$1 expected_error=$2
    shift 2
    local err status
    err=$("$demo" "$@" 2>&1 >/dev/null)
    status=$?
    if [ "$status" != "$expected_status" ] || [ "$err" != "$expected_error" ]; then
        fail "demo ${*@Q}: status $status, stderr '$err'; expected $expected_status, '$expected_error'"
    fi
}

help=$("$demo" --help) || fail "--help failed"
for word in "record DIR" "install PREFIX" --headless "--capture DIR" --no-sound "--keys KEYS" "--threads N" bench "(none), show"; do
    grep -q -- "$word" <<<"$help" || fail "--help does not mention $word"
done

check 2 "demo: unknown flag '--bogus' (see ./demo --help)" --bogus
check 2 "demo: unknown flag '--headless=1' (see ./demo --help)" --headless=1
check 2 "demo: --card needs a value (see ./demo --help)" tessel0 --card
check 2 "demo: --threads needs a value (see ./demo --help)" tessel0 --threads
check 2 "demo: record needs a folder (see ./demo --help)" record
check 2 "demo: record needs a folder (see ./demo --help)" record --card vga out
check 2 "demo: --capture needs a value (see ./demo --help)" --capture --headless tessel0
check 2 "demo: unknown argument 'tessel5' (see ./demo --help)" tessel5
check 2 "demo: --video is a flag of record (see ./demo --help)" --video 1080p tessel0
check 2 "demo: --lossless is a flag of record (see ./demo --help)" --lossless
# An empty value is a missing one, joined or not.
check 2 "demo: --card needs a value (see ./demo --help)" --card= tessel0
check 2 "demo: --card needs a value (see ./demo --help)" --card "" tessel0
check 2 "demo: --capture needs a value (see ./demo --help)" --capture= tessel0
check 2 "demo: record needs a folder (see ./demo --help)" record ""
# One command a run.
check 2 "demo: more than one command: 'tessel0' and 'varnok' (see ./demo --help)" tessel0 varnok
check 2 "demo: more than one command: 'tessel0' and 'tessel0' (see ./demo --help)" tessel0 tessel0
check 2 "demo: more than one command: 'record' and 'tessel4' (see ./demo --help)" record out tessel4
check 2 "demo: more than one command: 'build' and 'install' (see ./demo --help)" build install out
check 2 "demo: more than one command: 'tessel0' and 'web build' (see ./demo --help)" tessel0 web build
# Folders that cannot be: not one, a link to nothing, relative to a working folder that is gone.
ln -s "$tree/nowhere" "$tree/dangling"
check 2 "demo: record folder '/dev/full' is not a folder" record /dev/full
check 2 "demo: cannot make the record folder '/dev/full/x': Not a directory" record /dev/full/x
check 2 "demo: record folder '$tree/dangling' is a link to nothing" record "$tree/dangling"
check 2 "demo: capture folder '$tree/dangling' is a link to nothing" --capture "$tree/dangling" tessel0
mkdir "$tree/gone"
while read -r what args; do
    # bash itself says first that it found its working folder gone.
    err=$(cd "$tree/gone" && rmdir "$tree/gone" && "$demo" $args 2>&1 >/dev/null)
    status=$?
    expected="demo: $what folder 'rel' is relative, but the working folder is gone (give a full path)"
    if [ "$status" != 2 ] || [ "${err##*$'\n'}" != "$expected" ]; then
        fail "demo $args from a folder that is gone: status $status, '$err'"
    fi
    mkdir "$tree/gone"
done <<'TABLE'
record record rel
capture --capture rel tessel0
install install rel
TABLE
[ ! -e /rel ] || fail "a relative folder was written from a folder that is gone"

# Arguments are echoed without their control characters and cut short.
check 2 "demo: unknown flag '--x\\x1b[2J\\x0a' (see ./demo --help)" $'--x\e[2J\n'
check 2 "demo: unknown argument '$(printf 'a%.0s' {1..64})...' (see ./demo --help)" \
    "$(printf 'a%.0s' {1..5000})"
# Byte by byte in any locale: C1 controls raw or as UTF-8, malformed bytes and the backslash
# escaped, whole characters kept, the cut at 64 bytes never inside one.
emoji=$'\xf0\x9f\x98\x80'
for locale in C.UTF-8 C; do
    export LC_ALL=$locale
    check 2 "demo: unknown argument 'x\\x9by' (see ./demo --help)" $'x\x9by'
    check 2 "demo: unknown argument 'x\\xc2\\x9by' (see ./demo --help)" $'x\xc2\x9by'
    check 2 "demo: unknown argument 'x\\xe9\\xffy' (see ./demo --help)" $'x\xe9\xffy'
    check 2 "demo: unknown argument 'a\\\\b' (see ./demo --help)" 'a\b'
    check 2 "demo: unknown argument 'déjà vu' (see ./demo --help)" 'déjà vu'
    check 2 "demo: unknown argument 'aaa$(printf "$emoji%.0s" {1..15})...' (see ./demo --help)" \
        "aaa$(printf "$emoji%.0s" {1..100})"
done
unset LC_ALL
# The recording's own refusals show their values the same way.
check 2 "demo: --video-fps: bad value 'x\\x9by\\x1b' (accepted: 70, 60, 50)" --video-fps $'x\x9by\e' record "$tree/rec"
exit $((failures > 0))

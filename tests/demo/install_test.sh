#!/usr/bin/env bash
# ./demo install into prefixes whose names CMake's own install scripts mishandle or a shell
# could split (a backslash, quotes, $, spaces, newlines): each holds a working installation,
# whose launcher captures into the caller's folder, and refuses a relative capture once the
# caller's folder is gone (without writing it anywhere). Links planted where the files go are
# replaced, their targets left as they were.
set -u
source "$(dirname "$0")/demo_tree.sh"
demo_tree "$1" "$2" "$3" "$4"

for name in 'back\slash' $'q"uo\'te $HOME and spaces' $'new\nline' $'trailing newline\n'; do
    prefix=$tree/$name
    shown=${prefix@Q}
    err=$("$tree/demo" install "$prefix" 2>&1 >/dev/null) || fail "install into $shown: $err"
    launcher=$prefix/bin/tessel0
    [ -x "$launcher" ] || {
        fail "install into $shown: no $launcher"
        continue
    }

    caller=$tree/caller
    mkdir -p "$caller"
    err=$(cd "$caller" && DEMO_DISPLAY=headless DEMO_QUIT_AFTER=0.1 DEMO_CAPTURE=frames \
        "$launcher" 2>&1 >/dev/null) || fail "$shown: the launcher failed: $err"
    [ -e "$caller/frames/frame-000000.png" ] || fail "$shown: no frames in the caller's folder"

    rm -rf "$caller"
    mkdir -p "$caller"
    # sh itself says first that it found its working folder gone.
    err=$(cd "$caller" && rmdir "$caller" && DEMO_DISPLAY=headless DEMO_QUIT_AFTER=0.1 \
        DEMO_CAPTURE=frames "$launcher" 2>&1 >/dev/null)
    status=$?
    [ "$status" = 2 ] || fail "$shown, caller's folder gone: status $status, expected 2"
    refusal="DEMO_CAPTURE: a relative folder, but the working folder is gone (give a full path)"
    [ "${err##*$'\n'}" = "$refusal" ] ||
        fail "$shown, caller's folder gone: '$err'"
    rm -rf "$prefix"
done
# A prefix that cannot hold the installation: one line, status 2.
touch "$tree/file"
for prefix in "$tree/file" "$tree/file/below"; do
    err=$("$tree/demo" install "$prefix" 2>&1 >/dev/null)
    status=$?
    [ "$status" = 2 ] && [ "$(wc -l <<<"$err")" = 1 ] && [[ $err == "demo: "*"'$prefix'"* ]] ||
        fail "install into $prefix: status $status, '$err'"
done

prefix=$tree/planted
mkdir -p "$prefix/bin" "$prefix/share/varnok-tessel"
echo "kept" >"$tree/victim"
ln -s "$tree/victim" "$prefix/bin/varnok"
ln -s "$tree/victim" "$prefix/share/varnok-tessel/mordune.xm"
"$tree/demo" install "$prefix" 2>/dev/null || fail "install over planted links failed"
[ "$(<"$tree/victim")" = kept ] || fail "install wrote through a planted link"
[ ! -L "$prefix/bin/varnok" ] && [ ! -L "$prefix/share/varnok-tessel/mordune.xm" ] ||
    fail "install left a planted link in place"
exit $((failures > 0))

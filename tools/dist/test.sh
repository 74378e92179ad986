#!/usr/bin/env bash
# The downloads as a user gets them (./demo dist test, a stage of ./demo test):
#   tools/dist/test.sh DIST VERSION NATIVE_BIN NATIVE_DATA
# - SHA256SUMS holds every file of DIST, and each sum is right;
# - the Windows zip unpacked, under wine (a fresh WINEPREFIX, headless, WINEDEBUG=-all): the
#   three programs on the virtual clock, every menu choice and both grids on the default card,
#   captured byte for byte as the native build's (DEMO_DIST_SECONDS of platform time each, 8 by
#   default); varnok's menu answered and Ctrl+C typed in its console (tmux); a window under Xvfb,
#   4:3, and a screenshot of it (DEMO_DIST_SCREENSHOTS: the folder to keep them in);
# - as root, the .deb installed with apt-get, each program run headless from /usr/bin with a
#   capture, then removed.
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 DIST VERSION NATIVE_BIN NATIVE_DATA" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(realpath "$1") version=$2 native_bin=$(realpath "$3") native_data=$(realpath "$4")
name=varnok-tessel-$version
seconds=${DEMO_DIST_SECONDS:-8}
work=$(mktemp -d)
xvfb_pid=
# A tmux server of the test's own, started with its environment (wine's prefix among it).
tmux_own() {
    tmux -L "dist-test-$$" "$@"
}
cleanup() {
    tmux_own kill-server 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
failed() {
    echo "dist test: $*" >&2
    failures=$((failures + 1))
}

echo "dist test: checksums" >&2
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || failed "SHA256SUMS does not match"
listed=$(cut -d' ' -f3 "$dist/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort)
[ "$listed" = "$present" ] || failed "SHA256SUMS lists '$listed', the folder holds '$present'"

echo "dist test: the Windows programs under wine" >&2
unzip -q "$dist/$name-windows-x86_64.zip" -d "$work"
windows=$work/$name-windows-x86_64
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
export DEMO_DIGEST_CARDS=vbe DEMO_DIGEST_SECONDS=$seconds
"$root/tools/capture_digest.sh" "$windows" "$windows" >"$work/windows.txt"
"$root/tools/capture_digest.sh" "$native_bin" "$native_data" >"$work/native.txt"
if ! diff "$work/native.txt" "$work/windows.txt" >"$work/digest.diff"; then
    failed "the Windows captures differ from the native build's:"
    cat "$work/digest.diff" >&2
fi
cat "$work/windows.txt" >&2

echo "dist test: varnok's menu in its console" >&2
session=menu
tmux_own new-session -d -s "$session" -x 100 -y 30 \
    "cd '$windows' && DEMO_DISPLAY=headless DEMO_CLOCK=virtual DEMO_CAPTURE='Z:$work/menu' wine varnok.exe; echo \$? >'$work/menu.status'; sleep 60"
wait_for() {  # CONDITION SECONDS
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
if wait_for "tmux_own capture-pane -p -t $session | grep -q videomood" 30; then
    tmux_own send-keys -t "$session" 3
    wait_for "[ -e '$work/menu/frame-000010.png' ]" 60 || failed "varnok showed no frames after its menu"
    tmux_own send-keys -t "$session" C-c
    wait_for "[ -s '$work/menu.status' ]" 30 || failed "varnok did not end on Ctrl+C in its console"
    [ "$(cat "$work/menu.status" 2>/dev/null)" = 0 ] || failed "varnok ended with status $(cat "$work/menu.status" 2>/dev/null)"
    size=$(identify -format '%wx%h' "$work/menu/frame-000010.png" 2>/dev/null || true)
    [ "$size" = 640x400 ] || failed "menu choice 3 showed $size, not 640x400"
else
    failed "varnok's menu did not appear in its console"
    tmux_own capture-pane -p -t "$session" >&2 || true
fi
tmux_own kill-server 2>/dev/null || true

echo "dist test: a window under Xvfb" >&2
for display in {90..99}; do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
# Wine's desktop started headless for the captures would keep this display from its windows.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wait_for "xdpyinfo >/dev/null 2>&1 || xwd -root -silent >/dev/null 2>&1" 10 || failed "Xvfb did not start"
# The program's window: the largest shown on the display (wine's own are a pixel or so), as
# "ID WIDTH HEIGHT", or nothing.
shown_window() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        [ "${WIDTH:-0}" -ge 320 ] && echo "$id $WIDTH $HEIGHT"
    done | sort -k2,2nr | head -n 1
}
for program in varnok tessel0 tessel4; do
    keys=
    [ "$program" != varnok ] || keys=1
    (cd "$windows" && DEMO_DISPLAY=window DEMO_AUDIO=none DEMO_KEYS=$keys DEMO_QUIT_AFTER=15 \
        timeout 60 wine "$program.exe" </dev/null >/dev/null 2>&1) &
    window_pid=$!
    if wait_for "[ -n \"\$(shown_window)\" ]" 60; then
        sleep 2
        read -r window WIDTH HEIGHT <<<"$(shown_window)"
        # 4:3 within a pixel of rounding.
        [ $((WIDTH * 3 - HEIGHT * 4)) -le 4 ] && [ $((HEIGHT * 4 - WIDTH * 3)) -le 4 ] ||
            failed "$program's window is ${WIDTH}x$HEIGHT, not 4:3"
        xwd -silent -id "$window" | convert xwd:- "$work/windows-$program.png"
        if [ -n "${DEMO_DIST_SCREENSHOTS:-}" ]; then
            cp "$work/windows-$program.png" "$DEMO_DIST_SCREENSHOTS/"
        fi
    else
        failed "$program opened no window under wine"
    fi
    wait "$window_pid" || failed "$program in its window ended with status $?"
done

if dpkg-query -W -f='${Status}' varnok-tessel 2>/dev/null | grep -q "install ok installed"; then
    echo "dist test: varnok-tessel is installed on this machine, so its package is not tried" >&2
elif [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "dist test: the Debian package" >&2
    deb=$dist/varnok-tessel_${version}_amd64.deb
    if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
        for program in varnok tessel0 tessel4; do
            status=0
            (cd "$work" && DEMO_DISPLAY=headless DEMO_CLOCK=virtual DEMO_AUDIO=none \
                DEMO_CAPTURE="$work/deb-$program" DEMO_KEYS=1,esc@3,esc@4 DEMO_QUIT_AFTER=5 \
                "/usr/bin/$program" </dev/null >/dev/null 2>&1) || status=$?
            [ "$status" = 0 ] || failed "/usr/bin/$program ended with status $status"
            [ -e "$work/deb-$program/frame-000100.png" ] || failed "/usr/bin/$program captured no frames"
        done
        [ -f /usr/share/applications/varnok.desktop ] || failed "the package has no desktop entry"
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq varnok-tessel >/dev/null 2>&1 ||
            failed "apt-get could not remove the package"
        [ ! -e /usr/bin/varnok ] || failed "/usr/bin/varnok is left after the removal"
    else
        cat "$work/apt.log" >&2
        failed "apt-get could not install $deb"
    fi
else
    echo "dist test: the Debian package is installed only as root; skipped" >&2
fi

[ "$failures" = 0 ] && echo "dist test: all passed" >&2
exit $((failures > 0))

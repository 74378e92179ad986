#!/usr/bin/env bash
# Captures the three programs on the virtual clock on every card profile (and the scene programs
# at grid 80 and 320) and prints one SHA-256 per run over its frames and audio.wav, so that a
# change meant to keep behaviour can show byte-identical captures before and after:
#
#   tools/capture_digest.sh [BIN_DIR [DATA_DIR]] > before.txt   ...   diff before.txt after.txt
#
# Extra DEMO_* variables of the caller (DEMO_THREADS, say) reach every run; DEMO_DIGEST_CARDS
# names the card profiles to capture on (all of them by default), DEMO_DIGEST_SECONDS the
# platform time after which each run is asked to quit (120 by default, past every run's end).
# A BIN_DIR of Windows programs (varnok.exe, ...) runs them under wine, in the caller's
# WINEPREFIX, with the capture folder as wine's drive Z: names it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
data=$(cd "${2:-$root/build/data}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

read -ra cards <<<"${DEMO_DIGEST_CARDS:-vbe vga vbe-no32 vbe-16 vbe-555 vbe-nolfb vbe-empty}"
seconds=${DEMO_DIGEST_SECONDS:-120}
runner='' suffix='' drive=''
if [ -f "$bin/varnok.exe" ]; then
    runner=wine suffix=.exe drive=Z:
fi
runs=()
for card in "${cards[@]}"; do
    for choice in 1 2 3 4 5; do
        runs+=("varnok $card 80 $choice,esc@22,esc@28")
    done
    for grid in 80 320; do
        runs+=("tessel0 $card $grid esc@30")
        runs+=("tessel4 $card $grid esc@60")
    done
done

capture_one() {
    local program=$1 card=$2 grid=$3 keys=$4
    local name="$program-$card-$grid-${keys%%,*}" status=0
    mkdir -p "$work/$name"
    (cd "$data" && DEMO_DISPLAY=headless DEMO_CLOCK=virtual DEMO_CAPTURE="$drive$work/$name" \
        DEMO_CARD=$card DEMO_GRID=$grid DEMO_KEYS=$keys DEMO_QUIT_AFTER=$seconds \
        $runner "$bin/$program$suffix" </dev/null >"$work/$name.out" 2>&1) ||
        status=$?
    local digest
    digest=$( (cd "$work/$name" && find . -type f | LC_ALL=C sort | xargs -r sha256sum;
        sha256sum <"$work/$name.out") | sha256sum | cut -c1-16)
    echo "$name status=$status frames=$(find "$work/$name" -name 'frame-*.png' | wc -l) $digest"
    rm -rf "${work:?}/$name"
}
export -f capture_one
export work bin data seconds runner suffix drive

printf '%s\n' "${runs[@]}" |
    xargs -P "$(nproc)" -I{} bash -c 'capture_one $1' _ {} | LC_ALL=C sort

#!/usr/bin/env bash
# The web build's programs under node against the native ones, on the virtual clock: one digest
# per capture (every menu choice of the intro, both grids of the scene programs, on the default
# card, each program's first 12 s), which must be the same line for line. That is enough here:
# what a compiler may do differently is the floating point, the same on every card and all
# through a run; the cards' own paths are integer code that the native tests cover.
#   node_captures_test.sh NATIVE_BIN_DIR WEB_BIN_DIR DATA_DIR
set -euo pipefail
digest=$(dirname "$0")/../../tools/capture_digest.sh
export DEMO_DIGEST_CARDS=vbe DEMO_DIGEST_SECONDS=12
native=$("$digest" "$1" "$3")
web=$("$digest" "$2" "$3")
if [ "$native" != "$web" ]; then
    echo "the web build's captures differ from the native build's:" >&2
    diff <(echo "$native") <(echo "$web") >&2
    exit 1
fi
echo "$web"
echo "$(echo "$web" | wc -l) captures identical"

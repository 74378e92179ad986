#!/usr/bin/env bash
# ./demo web: the settings its flags give arrive in the page's address as they were typed,
# every byte a URL would read otherwise percent-encoded (a '+' would become a space, a '#' end
# the query). The build and the server are stubs that do nothing but show the address.
set -u
source "$(dirname "$0")/demo_tree.sh"
demo_tree "$1"
mkdir -p "$tree/tools/web"
printf '#!/bin/sh\nexit 0\n' >"$tree/tools/web/build_deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/stubs/emcmake"
printf 'import sys\nprint(sys.argv[3])\n' >"$tree/tools/web/serve.py"
chmod +x "$tree/tools/web/build_deps.sh" "$tree/stubs/emcmake"

check() {
    local expected=$1 address
    shift
    address=$("$tree/demo" "$@" web 2>/dev/null)
    if [ "$address" != "$expected" ]; then
        fail "demo ${*@Q} web: address '$address', expected '$expected'"
    fi
}

check ""
check "?audio=none" --no-sound
check "?card=vga&keys=%2B%401%2C%23%402" --keys '+@1,#@2' --card vga
check "?keys=a%20b%26c%3Dd%25&quit-after=3" --keys 'a b&c=d%' --quit-after 3
check "?keys=%C3%A9" --keys 'é'
check "?card=vbe-no32&resolution=1280x800" --resolution 1280x800 --card vbe-no32
exit $((failures > 0))

#!/bin/sh
# Starts an installed program in its data folder, where it reads its module and pictures.
# Installed as bin/varnok, bin/tessel0 and bin/tessel4: the name says which program, the
# script's own place where the installation is, so a copied or moved one still works.
set -e
self=$(readlink -f -- "$0")
prefix=$(dirname -- "$(dirname -- "$self")")
# Captures belong in the caller's folder, not in the data folder.
case ${DEMO_CAPTURE:-/} in
    /*) ;;
    *) DEMO_CAPTURE=$(pwd)/$DEMO_CAPTURE && export DEMO_CAPTURE ;;
esac
cd "$prefix/share/varnok-tessel"
exec "$prefix/lib/varnok-tessel/$(basename -- "$self")" "$@"
